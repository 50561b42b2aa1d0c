// The optional setup log: one text file named on the command line ("/l=" or "-l=") to which the
// bootstrap, the interpreter and the installer-service driver append phase tags and notes.
//
// All functions are safe to call from any thread; each line is written whole.
#pragma once

#include <string>

namespace setup {

// Names the log file. An empty name turns logging off. Changing the name does not restart the
// run: only the first write of the process empties its file.
void SetSetupLogFile(const std::string& path);
std::string SetupLogFile();

// Appends `line` and a CR LF to the log file; does nothing while no file is named. The first
// write of the process empties the file before writing. The line is 8-bit text in the process
// code page and is written unchanged. Failures to open or write the file are ignored.
void WriteSetupLog(const std::string& line);

// Makes the next write behave as the first write of a run again (tests, and a process that
// starts a second run).
void RestartSetupLog();

}  // namespace setup
