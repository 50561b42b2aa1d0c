#include "scrivet/platform/headless_message_box.h"

namespace scrivet {

std::string FormatHeadlessBox(TMessageKind kind, const std::string& text) {
  std::string out = "[";
  out += MessageKindName(kind);
  out += "] ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  // A line break at the very end of the text ends its last line; it adds no empty line, so that
  // boxes stay one empty line apart.
  if (out.back() != '\n') out += '\n';
  return out;
}

void THeadlessMessageBox::Show(TMessageKind kind, const std::string& text) {
  if (FShownCount > 0) FOut << '\n';
  FOut << FormatHeadlessBox(kind, text) << std::flush;
  ++FShownCount;
}

}  // namespace scrivet
