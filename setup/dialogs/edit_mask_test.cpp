/*
 * Checks the translated input mask and SaveLiterals against a table of designer masks. The table
 * covers the empty mask, digit swaps, case changes, escapes, a '0' save field and a custom blank.
 */
#include "setup/dialogs/edit_mask.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(EditMask, TranslatesTheDesignersMaskCharacters) {
  const struct {
    const char* Mask;
    const char* Input;
    bool Save;
  } cases[] = {
      {"", "", true},
      {"!99/99/0000;1;_", "00/00/9999;_", true},
      {">LL-00;0;_", ">AA-99;_", false},
      {"<>aaA cc;1;*", "!nnN xx;*", true},
      {"(999) 000-0000;1; ", "(000) 999-9999; ", true},
      {"\\N0#_", "\\N9# ;_", true},
      {"NXH;1;_", "\\N\\X\\H;_", true},
  };
  // Each failure message names the designer mask.
  for (const auto& c : cases) {
    const TEditMask mask = TranslateEditMask(c.Mask);
    EXPECT_EQ(mask.InputMask, c.Input) << c.Mask;
    EXPECT_EQ(mask.SaveLiterals, c.Save) << c.Mask;
  }
}

}  // namespace
}  // namespace setup
