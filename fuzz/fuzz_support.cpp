/*
 * Turns fuzz input into a file held only in memory, opened by path through /proc/self/fd until the
 * descriptor closes, stops the run with a message when a property fails, and splits input at its
 * first NUL.
 */
#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace fuzz {

TMemoryFile::TMemoryFile(const std::uint8_t* data, std::size_t size) {
  FDescriptor = memfd_create("fuzz-input", MFD_CLOEXEC);
  if (FDescriptor < 0) throw std::runtime_error("memfd_create failed");
  // A write may take fewer bytes than asked, so it loops until all are written; an empty input
  // leaves an empty file.
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = write(FDescriptor, data + done, size - done);
    if (written <= 0) throw std::runtime_error("writing the memory file failed");
    done += static_cast<std::size_t>(written);
  }
  FPath = "/proc/self/fd/" + std::to_string(FDescriptor);
}

TMemoryFile::~TMemoryFile() { close(FDescriptor); }

void Check(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void SplitAtNul(const std::uint8_t* data, std::size_t size, std::string& head, std::string& rest) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  // With no NUL, npos makes head the whole input: "a\0b\0c" gives head "a" and rest "b\0c".
  head = all.substr(0, nul);
  rest = nul == std::string::npos ? std::string() : all.substr(nul + 1);
}

}  // namespace fuzz
