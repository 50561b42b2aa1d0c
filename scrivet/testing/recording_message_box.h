#pragma once
// A message box for tests: records every box in order and answers at once.
#include <string>
#include <vector>

#include "scrivet/platform/message_box.h"

namespace scrivet {

struct TRecordedBox {
  TMessageKind Kind;
  std::string Text;
  bool operator==(const TRecordedBox&) const = default;
};

class TRecordingMessageBox : public IMessageBox {
 public:
  void Show(TMessageKind kind, const std::string& text) override { Boxes.push_back({kind, text}); }
  // Texts of the recorded boxes, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TRecordedBox& box : Boxes) texts.push_back(box.Text);
    return texts;
  }

  std::vector<TRecordedBox> Boxes;
};

}  // namespace scrivet
