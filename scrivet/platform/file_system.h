#pragma once
// What the engine asks of the file system when it reads inputs and writes outputs. Commands read
// and write through an IFileSystem handed to them, so that tests can put a fault-injecting one in
// its place (scrivet/testing/fault_injecting_file_system.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace scrivet {

// A file opened for reading. The size is taken when the file is opened; reading stops there, so a
// file that grows meanwhile is read as it was. A file that has become shorter than that size is an
// input/output error, never a silent early end.
class IInputFile {
 public:
  virtual ~IInputFile() = default;

  // The size when the file was opened. A file whose size the system reports as 0 (such as those of
  // /proc), a pipe or a device is read to its end by Read; such a file cannot be read again
  // (Rewind, ReadAt) unless it can seek.
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes at the current position and moves past them; returns 0 only at Size().
  // Raises EInOutError when the file cannot be read or ends before Size().
  virtual size_t Read(char* buffer, size_t size) = 0;
  // Reads exactly `size` bytes at `offset`, which with `size` must lie within Size(); the position
  // stays. Raises EInOutError as Read does.
  virtual void ReadAt(uint64_t offset, char* buffer, size_t size) = 0;
  // Back to the first byte.
  virtual void Rewind() = 0;
};

// A file being written. The bytes go to a temporary file beside the final name; Commit moves that
// into place in one step. An output destroyed without Commit removes its temporary file, so a
// failure never leaves a half-written file under the final name and leaves an older file of that
// name untouched.
class IOutputFile {
 public:
  virtual ~IOutputFile() = default;

  // Raises EInOutError("Cannot write the file ...") when the bytes cannot be written.
  virtual void Write(const char* data, size_t size) = 0;
  // Completes the file and puts it in place of the final name. Raises EInOutError on failure; the
  // temporary file is then gone.
  virtual void Commit() = 0;
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  // Raises EInOutError("Cannot open the file ...") when `name` cannot be opened, and for a folder.
  virtual std::unique_ptr<IInputFile> OpenInput(const std::string& name) = 0;
  // Starts a file that will replace `name` (through a symbolic link: the file it points to).
  // Raises EInOutError("Cannot create the file ...") when the temporary file cannot be made.
  virtual std::unique_ptr<IOutputFile> CreateOutput(const std::string& name) = 0;
};

// The operating system's file system. Lives for the whole process.
IFileSystem& PosixFileSystem();

}  // namespace scrivet
