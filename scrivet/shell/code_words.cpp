/*
 * Tracks, for each of three code words, how far keys typed with only Alt held have spelled it;
 * KeyDown moves every position on its own and calls the handler when a word is complete, and
 * AltReleased or Reset restart them all.
 */
#include "scrivet/shell/code_words.h"

namespace scrivet {

const std::array<std::string, 3>& TCodeWordMachine::Words() {
  static const std::array<std::string, 3> words{"QUIRX", "MOLP", "VYNK8"};
  return words;
}

TCodeWordMachine::TCodeWordMachine(std::function<void(TCodeWord)> onWord)
    : FOnWord(std::move(onWord)) {}

void TCodeWordMachine::KeyDown(int virtualKey, bool onlyAlt) {
  if (!onlyAlt) return;
  for (int word = 0; word < 3; ++word) {
    const std::string& text = Words()[static_cast<size_t>(word)];
    int& position = FPositions[static_cast<size_t>(word)];
    // A mismatch restarts the word at 1 without testing this key again as its first character.
    if (virtualKey != static_cast<unsigned char>(text[static_cast<size_t>(position - 1)])) {
      position = 1;
    } else if (position == static_cast<int>(text.size())) {
      position = 1;
      if (FOnWord) FOnWord(static_cast<TCodeWord>(word));
    } else {
      ++position;
    }
  }
}

void TCodeWordMachine::AltReleased() { Reset(); }

void TCodeWordMachine::Reset() { FPositions = {1, 1, 1}; }

}  // namespace scrivet
