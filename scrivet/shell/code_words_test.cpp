/*
 * Drives TCodeWordMachine with raw key codes, records each completed word in Hits, and checks the
 * About form's mapping from Qt keys and modifiers to those codes.
 */
#include "scrivet/shell/code_words.h"

#include <gtest/gtest.h>

#include <vector>

#include "scrivet/shell/about_form.h"

namespace scrivet {
namespace {

class CodeWordsTest : public ::testing::Test {
 protected:
  // Types `keys` with Alt held.
  void TypeWithAlt(const std::string& keys) {
    for (const char key : keys) Machine.KeyDown(key, true);
  }

  std::vector<TCodeWord> Hits;
  TCodeWordMachine Machine{[this](TCodeWord word) { Hits.push_back(word); }};
};

TEST_F(CodeWordsTest, EachWordRunsItsAction) {
  TypeWithAlt("QUIRX");
  TypeWithAlt("MOLP");
  TypeWithAlt("VYNK8");
  EXPECT_EQ(Hits, (std::vector<TCodeWord>{cwTraceWindow, cwDataFolder, cwTestMessage}));
  EXPECT_EQ(Machine.Position(cwTraceWindow), 1);
  EXPECT_EQ(Machine.Position(cwDataFolder), 1);
  EXPECT_EQ(Machine.Position(cwTestMessage), 1);
}

TEST_F(CodeWordsTest, AWrongKeyRestartsAndDoesNotCountAsAFirstCharacter) {
  // Trace: M and O bring MOLP to 3; the second M misses L and resets it to 1, so the following O
  // misses M, and L and P miss too.
  TypeWithAlt("MOMOLP");
  EXPECT_TRUE(Hits.empty());
  TypeWithAlt("QUQUIRX");
  EXPECT_TRUE(Hits.empty());
  TypeWithAlt("MOLP");
  EXPECT_EQ(Hits, (std::vector<TCodeWord>{cwDataFolder}));
}

TEST_F(CodeWordsTest, ReleasingAltHalfwayRestartsEveryWord) {
  TypeWithAlt("MO");
  EXPECT_EQ(Machine.Position(cwDataFolder), 3);
  Machine.AltReleased();
  TypeWithAlt("LP");
  EXPECT_TRUE(Hits.empty());
  EXPECT_EQ(Machine.Position(cwDataFolder), 1);
}

TEST_F(CodeWordsTest, KeysWithoutExactlyAltLeaveThePositionsAlone) {
  TypeWithAlt("QUI");
  // These keys are not typed with exactly Alt, so they are ignored and the trace-window word still
  // waits at 4 for R.
  Machine.KeyDown('R', false);
  Machine.KeyDown('Z', false);
  EXPECT_EQ(Machine.Position(cwTraceWindow), 4);
  TypeWithAlt("RX");
  EXPECT_EQ(Hits, (std::vector<TCodeWord>{cwTraceWindow}));
}

TEST_F(CodeWordsTest, TheWordsAdvanceIndependently) {
  // "V" matches nothing but VYNK8's first letter; the others stay at 1.
  TypeWithAlt("VYN");
  EXPECT_EQ(Machine.Position(cwTestMessage), 4);
  EXPECT_EQ(Machine.Position(cwTraceWindow), 1);
  // A keypad 8 is not the digit key 8.
  Machine.KeyDown('K', true);
  // 0x68 is not '8' (0x38), so VYNK8 drops back to 1 at its last character.
  Machine.KeyDown(VirtualKeyNumpad0 + 8, true);
  EXPECT_TRUE(Hits.empty());
  EXPECT_EQ(Machine.Position(cwTestMessage), 1);
}

TEST(CodeWordKey, MapsQtKeysToTheComparedCodes) {
  EXPECT_EQ(CodeWordKey(Qt::Key_Q, Qt::AltModifier), 'Q');
  EXPECT_EQ(CodeWordKey(Qt::Key_8, Qt::AltModifier), '8');
  // A keypad 8 gives VirtualKeyNumpad0 + 8, which never matches the digit character '8'.
  EXPECT_EQ(CodeWordKey(Qt::Key_8, Qt::AltModifier | Qt::KeypadModifier), 0x68);
  // The Alt key itself maps to 0, which matches no character of any word.
  EXPECT_EQ(CodeWordKey(Qt::Key_Alt, Qt::AltModifier), 0);
  EXPECT_NE(CodeWordKey(Qt::Key_F8, Qt::AltModifier), '8');
}

TEST(ShiftStateIsAlt, OnlyAloneAltCounts) {
  EXPECT_TRUE(ShiftStateIsAlt(Qt::AltModifier, Qt::NoButton));
  // The keypad flag does not spoil an exactly-Alt state; Shift, Ctrl or a pressed mouse button do.
  EXPECT_TRUE(ShiftStateIsAlt(Qt::AltModifier | Qt::KeypadModifier, Qt::NoButton));
  EXPECT_FALSE(ShiftStateIsAlt(Qt::AltModifier | Qt::ShiftModifier, Qt::NoButton));
  EXPECT_FALSE(ShiftStateIsAlt(Qt::AltModifier | Qt::ControlModifier, Qt::NoButton));
  EXPECT_FALSE(ShiftStateIsAlt(Qt::AltModifier, Qt::LeftButton));
  EXPECT_FALSE(ShiftStateIsAlt(Qt::NoModifier, Qt::NoButton));
}

}  // namespace
}  // namespace scrivet
