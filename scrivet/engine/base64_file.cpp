/*
 * Streams a file through the Base64 codec in fixed-size blocks. Each function opens the input and
 * output through the given file system and reads blocks with ReadFully until a short read marks
 * the end. It writes each block's converted text and commits the output only after the last block.
 * Encoding reads whole lines of kBase64LineBytes, so only the final block produces a tail.
 * Decoding keeps one TBase64Decoder across all blocks and calls Finish once, on the last block.
 */
#include "scrivet/engine/base64_file.h"

#include <memory>

#include "scrivet/engine/base64_codec.h"

namespace scrivet {
namespace {

// Input blocks: a whole number of 57-byte lines, about 1.8 MB.
constexpr size_t kLinesPerBlock = 32768;
// A multiple of kBase64LineBytes, so every full block encodes into whole lines and no bytes carry
// over to the next block; 32768 lines of 57 bytes are 1,867,776 bytes.
constexpr size_t kEncodeBlock = kLinesPerBlock * kBase64LineBytes;
// 2 << 20 is 2,097,152 bytes of Base64 text per read.
constexpr size_t kDecodeBlock = 2 << 20;

// Reads until `size` bytes are in or the file ends; returns the count.
size_t ReadFully(IInputFile& input, char* buffer, size_t size) {
  size_t total = 0;
  while (total < size) {
    size_t got = input.Read(buffer + total, size - total);
    // Only a read of 0 is taken as the end of the file; a shorter count just means another read.
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

void EncodeFileBase64ToFile(const std::string& inputName, const std::string& outputName, IFileSystem& files) {
  std::unique_ptr<IInputFile> input = files.OpenInput(inputName);
  std::unique_ptr<IOutputFile> output = files.CreateOutput(outputName);
  std::unique_ptr<char[]> in(new char[kEncodeBlock]);
  // Room for a full block of encoded lines plus 80 bytes of slack for the last block's tail.
  std::unique_ptr<char[]> out(new char[Base64LinesSize(kLinesPerBlock) + 80]);
  for (;;) {
    size_t got = ReadFully(*input, in.get(), kEncodeBlock);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.get());
    size_t lines = got / kBase64LineBytes;
    char* end = EncodeBase64Lines(bytes, lines, out.get());
    // Only a short read, which is the last block, gets the tail: 120 bytes read give 2 lines (114
    // bytes) and a 6-byte tail.
    if (got < kEncodeBlock) end = EncodeBase64Tail(bytes + lines * kBase64LineBytes, got % kBase64LineBytes, end);
    output->Write(out.get(), static_cast<size_t>(end - out.get()));
    // A file whose size is an exact multiple of kEncodeBlock takes one more pass, whose read
    // returns 0 and writes only the empty tail.
    if (got < kEncodeBlock) break;
  }
  output->Commit();
}

void DecodeFileBase64ToFile(const std::string& inputName, const std::string& outputName, IFileSystem& files) {
  std::unique_ptr<IInputFile> input = files.OpenInput(inputName);
  std::unique_ptr<IOutputFile> output = files.CreateOutput(outputName);
  std::unique_ptr<char[]> in(new char[kDecodeBlock]);
  std::unique_ptr<char[]> out(new char[TBase64Decoder::MaxOutput(kDecodeBlock) + 8]);
  TBase64Decoder decoder;
  for (;;) {
    size_t got = ReadFully(*input, in.get(), kDecodeBlock);
    char* end = decoder.Feed(in.get(), got, out.get());
    // Finish runs once, after the short read that ends the file; every full block goes through
    // Feed alone.
    if (got < kDecodeBlock) end = decoder.Finish(end);
    output->Write(out.get(), static_cast<size_t>(end - out.get()));
    if (got < kDecodeBlock) break;
  }
  output->Commit();
}

}  // namespace scrivet
