// The optional setup log: one text file named on the command line ("/l=" or "-l=") to which the
// bootstrap, the interpreter and the installer-service driver append phase tags and notes.
//
// All calls are safe from any thread; each line is written whole.
#pragma once

#include <mutex>
#include <string>

namespace setup {

class IEnvironment;

class TSetupLog {
public:
  // `environment` must outlive the log.
  explicit TSetupLog(IEnvironment& environment) : FEnvironment(environment) {}

  // Names the log file. An empty name turns logging off. Changing the name does not restart the
  // run: only the first write of the run replaces its file.
  void SetFile(const std::string& path);
  std::string File() const;

  // Appends `line` and a CR LF to the log file; does nothing while no file is named. The first
  // write of the run replaces the file. The line is 8-bit text in the process code page and is
  // written unchanged. A line that cannot be written is dropped whole (nothing of it stays in the
  // file) and the run goes on: the log never stops an installation.
  void Write(const std::string& line);

  // Makes the next write behave as the first write of a run again.
  void Restart();

private:
  IEnvironment& FEnvironment;
  mutable std::mutex FLock;
  std::string FFile;
  bool FWritten = false;  // whether this run has written its first line
};

}  // namespace setup
