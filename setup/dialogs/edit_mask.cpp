/*
 * Converts a designer-style edit mask into the window layer's input mask. It first peels off the
 * optional save and blank fields, then rewrites each remaining character.
 */
#include "setup/dialogs/edit_mask.h"

#include <cstring>

namespace setup {

TEditMask TranslateEditMask(const std::string& mask) {
  TEditMask result;
  if (mask.empty()) return result;
  std::string body = mask;
  // "mask;save;blank": the last two fields, when present, follow the last two unescaped ";".
  const std::size_t last = body.rfind(';');
  // A field counts only when exactly one character follows its ';' and that ';' is not escaped. So
  // "!99/99/0000;1;_" gives blank '_', SaveLiterals true and the body "!99/99/0000".
  if (last != std::string::npos && last + 2 == body.size() && last > 0 && body[last - 1] != '\\') {
    result.Blank = body[last + 1];
    body.resize(last);
    const std::size_t save = body.rfind(';');
    if (save != std::string::npos && save + 2 == body.size() && save > 0 && body[save - 1] != '\\') {
      result.SaveLiterals = body[save + 1] != '0';
      body.resize(save);
    }
  }
  // Characters special to the input mask that reach the default case get a backslash, so "NXH"
  // becomes "\N\X\H".
  static const char* const kSpecial = "AaNnXx90Dd#HhBb><!\\;[]{}";
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    switch (c) {
      case '\\':
        // A trailing lone backslash is dropped.
        if (i + 1 < body.size()) {
          out += '\\';
          out += body[++i];
        }
        break;
      case '<':
        if (i + 1 < body.size() && body[i + 1] == '>') {
          out += '!';
          ++i;
        } else {
          out += '<';
        }
        break;
      case '>': out += '>'; break;
      case '!': break;
      case 'L': out += 'A'; break;
      case 'l': out += 'a'; break;
      case 'A': out += 'N'; break;
      case 'a': out += 'n'; break;
      case 'C': out += 'X'; break;
      case 'c': out += 'x'; break;
      case '0': out += '9'; break;
      case '9': out += '0'; break;
      case '#': out += '#'; break;
      case '_': out += ' '; break;
      default:
        if (std::strchr(kSpecial, c) != nullptr) out += '\\';
        out += c;
    }
  }
  // The blank character always follows ';', and it is '_' when the mask gave none.
  result.InputMask = out + ";" + std::string(1, result.Blank == ' ' ? ' ' : result.Blank);
  return result;
}

}  // namespace setup
