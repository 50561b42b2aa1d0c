#pragma once
// The message box of the headless command line: prints each box as "[Kind] text" to a stream, CR LF
// line breaks printed as newlines, boxes separated by one empty line. Nothing waits for an answer.
#include <ostream>
#include <string>

#include "scrivet/platform/message_box.h"

namespace scrivet {

class THeadlessMessageBox : public IMessageBox {
 public:
  // `out` must outlive the box.
  explicit THeadlessMessageBox(std::ostream& out) : FOut(out) {}
  void Show(TMessageKind kind, const std::string& text) override;
  int ShownCount() const { return FShownCount; }

 private:
  std::ostream& FOut;
  int FShownCount = 0;
};

// The printed form of one box without the separating empty line: "[Warning] " + text with every
// CR LF, lone CR and lone LF turned into "\n", followed by "\n" unless the text ends with a line
// break already.
std::string FormatHeadlessBox(TMessageKind kind, const std::string& text);

}  // namespace scrivet
