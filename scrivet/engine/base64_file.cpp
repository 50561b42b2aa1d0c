#include "scrivet/engine/base64_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "scrivet/engine/base64_codec.h"
#include "scrivet/engine/in_out_error.h"

namespace scrivet {
namespace {

// Input blocks: a whole number of 57-byte lines, about 1.8 MB.
constexpr size_t kLinesPerBlock = 32768;
constexpr size_t kEncodeBlock = kLinesPerBlock * kBase64LineBytes;
constexpr size_t kDecodeBlock = 2 << 20;

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0) close(FFd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return FFd; }
  int Release() {
    int fd = FFd;
    FFd = -1;
    return fd;
  }

 private:
  int FFd;
};

int OpenInput(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseInOutError("Cannot open the file", name, errno);
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    RaiseInOutError("Cannot read the file", name, EISDIR);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

int CreateOutput(const std::string& name) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RaiseInOutError("Cannot create the file", name, errno);
  return fd;
}

// Reads until `size` bytes are in or the file ends; returns the count.
size_t ReadFully(int fd, char* buffer, size_t size, const std::string& name) {
  size_t total = 0;
  while (total < size) {
    ssize_t got = read(fd, buffer + total, size - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseInOutError("Cannot read the file", name, errno);
    }
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return total;
}

void WriteFully(int fd, const char* data, size_t size, const std::string& name) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseInOutError("Cannot write the file", name, errno);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void CloseOutput(TFileDescriptor& output, const std::string& name) {
  if (close(output.Release()) != 0) RaiseInOutError("Cannot write the file", name, errno);
}

}  // namespace

void EncodeFileBase64ToFile(const std::string& inputName, const std::string& outputName) {
  TFileDescriptor input(OpenInput(inputName));
  TFileDescriptor output(CreateOutput(outputName));
  std::unique_ptr<char[]> in(new char[kEncodeBlock]);
  std::unique_ptr<char[]> out(new char[Base64LinesSize(kLinesPerBlock) + 80]);
  for (;;) {
    size_t got = ReadFully(input.Get(), in.get(), kEncodeBlock, inputName);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.get());
    size_t lines = got / kBase64LineBytes;
    char* end = EncodeBase64Lines(bytes, lines, out.get());
    if (got < kEncodeBlock) end = EncodeBase64Tail(bytes + lines * kBase64LineBytes, got % kBase64LineBytes, end);
    WriteFully(output.Get(), out.get(), static_cast<size_t>(end - out.get()), outputName);
    if (got < kEncodeBlock) break;
  }
  CloseOutput(output, outputName);
}

void DecodeFileBase64ToFile(const std::string& inputName, const std::string& outputName) {
  TFileDescriptor input(OpenInput(inputName));
  TFileDescriptor output(CreateOutput(outputName));
  std::unique_ptr<char[]> in(new char[kDecodeBlock]);
  std::unique_ptr<char[]> out(new char[TBase64Decoder::MaxOutput(kDecodeBlock) + 8]);
  TBase64Decoder decoder;
  for (;;) {
    size_t got = ReadFully(input.Get(), in.get(), kDecodeBlock, inputName);
    char* end = decoder.Feed(in.get(), got, out.get());
    if (got < kDecodeBlock) end = decoder.Finish(end);
    WriteFully(output.Get(), out.get(), static_cast<size_t>(end - out.get()), outputName);
    if (got < kDecodeBlock) break;
  }
  CloseOutput(output, outputName);
}

}  // namespace scrivet
