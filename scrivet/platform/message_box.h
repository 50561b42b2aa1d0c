#pragma once
// Modal message boxes with one OK button: the script engine's only channel to the user.
#include <string>

namespace scrivet {

enum class TMessageKind { Information, Warning, Error };

// "Information", "Warning" or "Error".
const char* MessageKindName(TMessageKind kind);

class IMessageBox {
 public:
  virtual ~IMessageBox();
  // Shows `text` (line breaks as CR LF) in a box of the given kind and returns once the user has
  // closed it.
  virtual void Show(TMessageKind kind, const std::string& text) = 0;
};

}  // namespace scrivet
