#include "setup/interpreter/text_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "setup/script/translation_tables.h"

namespace setup {
namespace {

// A line that reads back as itself: no line break or NUL in it, and, as the file's first line,
// not beginning like a byte-order mark.
bool ReadsBackAsItself(const std::string& line, bool first) {
  if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  if (!first) return true;
  return line.compare(0, 3, "\xEF\xBB\xBF") != 0 && line.compare(0, 2, "\xFF\xFE") != 0 &&
         line.compare(0, 2, "\xFE\xFF") != 0;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool WriteAll(int handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool TTextFileWriter::CanAppend(const std::string& path) const {
  if (!FValid || path != FPath) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return info.st_dev == FDevice && info.st_ino == FInode && info.st_size == FSize &&
         SameTime(info.st_mtim, FModified) && SameTime(info.st_ctim, FChanged);
}

void TTextFileWriter::Remember(const std::string& path, bool savedForm) {
  struct stat info {};
  FValid = savedForm && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (!FValid) return;
  FPath = path;
  FDevice = info.st_dev;
  FInode = info.st_ino;
  FSize = info.st_size;
  FModified = info.st_mtim;
  FChanged = info.st_ctim;
}

void TTextFileWriter::Write(const std::string& path, const std::string& line, bool atTop) {
  if (!atTop && CanAppend(path)) {
    const int handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (handle >= 0) {
      const bool written = WriteAll(handle, line + "\r\n");
      ::close(handle);
      Remember(path, written && ReadsBackAsItself(line, FSize == 0));
      return;
    }
  }

  std::vector<std::string> lines;
  if (!ReadTextLines(path, std::string(), lines)) lines.clear();
  if (atTop) {
    lines.insert(lines.begin(), line);
  } else {
    lines.push_back(line);
  }
  // Normal attributes: a read-only file becomes writable by its owner.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) {
    ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
  }
  FValid = false;
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0) return;
  std::string text;
  for (const std::string& each : lines) text += each + "\r\n";
  const bool written = WriteAll(handle, text);
  ::close(handle);
  Remember(path, written && ReadsBackAsItself(line, false) && ReadsBackAsItself(lines.front(), true));
}

}  // namespace setup
