#pragma once
// Converting whole files to and from Base64 text (format in base64_codec.h). Both are streamed in
// large blocks, so memory stays small whatever the file's size. The output goes to a temporary file
// that replaces `outputName` only when complete. Raises EInOutError when the input cannot be read
// or the output cannot be written; no output is left then, and an older file of that name stays.
#include <string>

#include "scrivet/platform/file_system.h"

namespace scrivet {

void EncodeFileBase64ToFile(const std::string& inputName, const std::string& outputName,
                            IFileSystem& files = PosixFileSystem());
void DecodeFileBase64ToFile(const std::string& inputName, const std::string& outputName,
                            IFileSystem& files = PosixFileSystem());

}  // namespace scrivet
