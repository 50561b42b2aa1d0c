/*
 * Checks how CodeSetOf maps numbers to names, and how ConvertCodePage handles convertible,
 * unconvertible and invalid bytes and an unknown code page.
 */
#include "setup/script/code_page.h"

#include <gtest/gtest.h>

#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

TEST(CodePageTest, NamesWindowsCodePagesForIconv) {
  const struct {
    const char* CodePage;
    const char* Name;
  } cases[] = {{"1252", "CP1252"}, {"65001", "UTF-8"}, {"20127", "ASCII"}, {"28591", "ISO-8859-1"},
               {"28599", "ISO-8859-9"}, {"932", "CP932"}, {"UTF-8", "UTF-8"}, {"latin1", "latin1"}};
  for (const auto& c : cases) EXPECT_EQ(CodeSetOf(c.CodePage), c.Name) << c.CodePage;
}

TEST(CodePageTest, ConvertsAndReplacesWhatTheTargetCannotHold) {
  EXPECT_EQ(ConvertCodePage("Caf\xE9 \x80", "1252", "65001"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(ConvertCodePage("Caf\xC3\xA9 \xE4\xB8\xAD!", "65001", "1252"), "Caf\xE9 ?!");
  // Bytes that are not valid in the source become "?" one by one.
  EXPECT_EQ(ConvertCodePage("a\xFF\xFE" "b", "65001", "1252"), "a??b");
  // The two names differ only in letter case, so the invalid byte passes through unconverted.
  EXPECT_EQ(ConvertCodePage("a\xFF", "UTF-8", "utf-8"), "a\xFF");
  try {
    ConvertCodePage("x", "99999", "65001");
    FAIL() << "unknown code page accepted";
  } catch (const ESetupError& error) {
    // "99999" matches no mapped number, so CodeSetOf names it "CP99999", and the expected message
    // carries that name.
    EXPECT_STREQ(error.what(), "Unsupported code page: CP99999");
  }
}

}  // namespace
}  // namespace setup
