// SHA-256 digests of file contents, as 64 lower-case hexadecimal digits.
#pragma once

#include <string>

namespace setup::installer {

std::string Sha256Hex(const std::string& bytes);

// Whether `text` is 64 hexadecimal digits.
bool IsSha256Hex(const std::string& text);

}  // namespace setup::installer
