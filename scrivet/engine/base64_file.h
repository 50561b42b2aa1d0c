#pragma once
// Converting whole files to and from Base64 text (format in base64_codec.h). The input is opened
// before the output is created; both are streamed in large blocks, so memory stays small whatever
// the file's size. The output replaces an existing file. Raises EInOutError when the input cannot be
// read or the output cannot be written; a partly written output then stays.
#include <string>

namespace scrivet {

void EncodeFileBase64ToFile(const std::string& inputName, const std::string& outputName);
void DecodeFileBase64ToFile(const std::string& inputName, const std::string& outputName);

}  // namespace scrivet
