/*
 * Tests the placement round trip through a real file in a fresh temporary folder. The checks cover
 * the exact bytes on disk, the defaults used for missing or malformed values, and the single error
 * box shown when the file cannot be written. TryParseIniInteger is tested on its own.
 */
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/form_placement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scrivet/testing/recording_message_box.h"
#include "scrivet/shell/ini_file.h"

namespace scrivet {
namespace {

class FormPlacementTest : public ::testing::Test {
 protected:
  TTempFolder Folder;
  // Each test gets its own folder, so the file starts out missing unless the test writes it.
  std::string Ini = Folder.Path() + "/SCRIVET.ini";
  TRecordingMessageBox Messages;
};

TEST_F(FormPlacementTest, FirstRunKeepsTheCurrentValuesAndCentres) {
  TFormPlacement placement{516, 670, 10, 20, false};
  ReadFormParameters(Ini, "Form_Main", placement);
  // No file exists, so the four sizes keep their passed values while Centred turns from false to
  // true.
  EXPECT_EQ(placement, (TFormPlacement{516, 670, 10, 20, true}));
}

TEST_F(FormPlacementTest, WritesTheFiveKeysInOrder) {
  ASSERT_TRUE(WriteFormParameters(Ini, "Form_Main", {540, 700, 33, -4, true}, Messages));
  // The new section goes at the end of the empty file, each key on its own line in write order,
  // every line ending in CR LF and true stored as 1.
  EXPECT_EQ(ReadBytes(Ini),
            "[Form_Main]\r\n(TForm)_Height=540\r\n(TForm)_Width=700\r\n(TForm)_Left=33\r\n"
            "(TForm)_Top=-4\r\n(TForm)_Position=1\r\n");
  EXPECT_TRUE(Messages.Boxes.empty());
}

TEST_F(FormPlacementTest, StoredPlaceIsUsedOncePositionIsZero) {
  WriteBytes(Ini, "[Form_Main]\r\n(TForm)_Height=600\r\n(TForm)_Width=800\r\n(TForm)_Left=120\r\n"
                 "(TForm)_Top=90\r\n(TForm)_Position=0\r\n");
  TFormPlacement placement{516, 670, 0, 0, true};
  ReadFormParameters(Ini, "Form_Main", placement);
  // Position=0 reads as false, and the four stored numbers replace the passed 516, 670, 0 and 0.
  EXPECT_EQ(placement, (TFormPlacement{600, 800, 120, 90, false}));
  // Closing writes 0 again, so the place keeps being restored.
  ASSERT_TRUE(WriteFormParameters(Ini, "Form_Main", placement, Messages));
  TFormPlacement again{1, 1, 1, 1, true};
  ReadFormParameters(Ini, "Form_Main", again);
  EXPECT_EQ(again, placement);
}

TEST_F(FormPlacementTest, ValuesThatAreNoNumbersGiveTheCurrentValue) {
  WriteBytes(Ini, "[form_main]\n(TForm)_Width=wide\n(TForm)_Height= 480 \n(TForm)_Left=\n"
                 "(TForm)_Top=99999999999\n(TForm)_Position=yes\n");
  TFormPlacement placement{516, 670, 7, 8, false};
  ReadFormParameters(Ini, "Form_Main", placement);
  // Section names ignore letter case; a Boolean that is no number gives its default, true.
  EXPECT_EQ(placement, (TFormPlacement{480, 670, 7, 8, true}));
}

TEST_F(FormPlacementTest, OtherSectionsAndKeysSurviveAWrite) {
  WriteBytes(Ini, "; settings\r\n[Other]\r\nKey=Value\r\n\r\n[Form_Main]\r\n(TForm)_Width=5\r\n"
                 "Extra=1\r\n");
  ASSERT_TRUE(WriteFormParameters(Ini, "Form_Main", {1, 2, 3, 4, false}, Messages));
  // The existing Width line is replaced where it stands, and the other keys go after Extra=1, the
  // section's last key. The comment, the Other section and the blank line stay as they were.
  EXPECT_EQ(ReadBytes(Ini),
            "; settings\r\n[Other]\r\nKey=Value\r\n\r\n[Form_Main]\r\n(TForm)_Width=2\r\n"
            "Extra=1\r\n(TForm)_Height=1\r\n(TForm)_Left=3\r\n(TForm)_Top=4\r\n"
            "(TForm)_Position=0\r\n");
}

TEST_F(FormPlacementTest, AFolderThatDoesNotExistShowsTheErrorBoxOnce) {
  const std::string missing = Folder.Path() + "/missing/SCRIVET.ini";
  EXPECT_FALSE(WriteFormParameters(missing, "Form_Main", {1, 2, 3, 4, true}, Messages));
  // Writing stops at the first failed UpdateFile, so the failure of the Height write gives one
  // box, not five.
  ASSERT_EQ(Messages.Boxes.size(), 1u);
  EXPECT_EQ(Messages.Boxes[0],
            (TRecordedBox{TMessageKind::Error,
                          "Error writing to the following configuration file:\n\r\n\r" + missing}));
}

TEST(TryParseIniInteger, AcceptsSignedDecimalsOnly) {
  int value = 0;
  EXPECT_TRUE(TryParseIniInteger("-12", value));
  EXPECT_EQ(value, -12);
  EXPECT_TRUE(TryParseIniInteger("+7", value));
  EXPECT_EQ(value, 7);
  // "2147483648" is one above the int maximum; "0x10" and "1.5" fail because only digits may
  // follow the sign.
  for (const char* bad : {"", "-", "12px", "1.5", "0x10", "2147483648"}) {
    EXPECT_FALSE(TryParseIniInteger(bad, value)) << bad;
  }
}

}  // namespace
}  // namespace scrivet
