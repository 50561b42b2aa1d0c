/*
 * Defines the message box interface's destructor and names each message kind. A value outside the
 * enum is named Information.
 */
#include "scrivet/platform/message_box.h"

namespace scrivet {

IMessageBox::~IMessageBox() = default;

const char* MessageKindName(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Information:
      return "Information";
    case TMessageKind::Warning:
      return "Warning";
    case TMessageKind::Error:
      return "Error";
  }
  return "Information";
}

}  // namespace scrivet
