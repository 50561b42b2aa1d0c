#include "tools/authoring/command_reference.h"

#include <gtest/gtest.h>

#include "tools/authoring/text_lines.h"

namespace setup::authoring {
namespace {

// The committed page is what the schema gives; after a change to the schema, regenerate it with
//   build/bin/scrivetsetup-build --command-reference > docs/setup-commands.md
TEST(CommandReferenceTest, CommittedPageIsCurrent) {
  EXPECT_TRUE(ReadWholeFile(SCRIVET_SOURCE_DIR "/docs/setup-commands.md") == CommandReference())
      << "docs/setup-commands.md is stale: regenerate it with "
         "build/bin/scrivetsetup-build --command-reference > docs/setup-commands.md";
}

TEST(CommandReferenceTest, ShowsRowsFormsAndRules) {
  const std::string page = CommandReference();
  for (const char* part :
       {"## Deferred system changes\n", "### Write to Text File\n",
        "| 3 | expanded truth | insert at the top |  |\n",
        "| 4 | variable | result variable | result variable; required: \"Variable required\" |\n",
        "| 1 | number | registry root: 0 classes root, 1 current user, 2 machine, 3 users, 4 current "
        "hardware configuration | 0 to 4 |\n",
        "| 9 | raw | ...\\|pin flags |  |\n"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace setup::authoring
