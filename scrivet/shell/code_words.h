#pragma once
// TCodeWordMachine: the About box's three hidden code words, typed while the Alt key is held. Each
// code word keeps the 1-based position of the character it expects next.
#include <array>
#include <functional>
#include <string>

namespace scrivet {

enum TCodeWord { cwTraceWindow, cwDataFolder, cwTestMessage };

// Virtual key codes as the machine compares them: a letter is its upper-case character, a digit
// of the main keyboard its digit character, a keypad digit 0x60 + digit.
inline constexpr int VirtualKeyNumpad0 = 0x60;

class TCodeWordMachine {
 public:
  // "QUIRX", "MOLP", "VYNK8", in this order.
  static const std::array<std::string, 3>& Words();

  // `onWord` runs when a code word is complete; it must not destroy the machine.
  explicit TCodeWordMachine(std::function<void(TCodeWord)> onWord);

  // A key went down. `onlyAlt` is true when the shift state is exactly Alt (no Shift, no Ctrl, no
  // mouse button); other keys leave every position alone.
  void KeyDown(int virtualKey, bool onlyAlt);
  // The Alt key was released: every position returns to 1.
  void AltReleased();
  // Sets every position to 1.
  void Reset();

  int Position(TCodeWord word) const { return FPositions[word]; }

 private:
  std::function<void(TCodeWord)> FOnWord;
  std::array<int, 3> FPositions{1, 1, 1};
};

}  // namespace scrivet
