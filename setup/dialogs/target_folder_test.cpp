/*
 * Checks the target-folder helpers against in-memory folders: which ancestor of a target exists,
 * the part below it, and how a chosen folder replaces that ancestor while keeping the part below.
 */
#include "setup/dialogs/target_folder.h"

#include <gtest/gtest.h>

#include "setup/dialogs/test_support.h"

namespace setup {
namespace {

TEST(TargetFolder, DeepestExistingAncestorAndTheSubFolderBelowIt) {
  testing_fakes::TFakeFiles files;
  files.AddFolder("/opt/");
  files.AddFolder("/");
  // The second case has no trailing "/" yet yields "Maker/Product/", because FolderPath adds the
  // "/" before both calls.
  const struct {
    const char* Target;
    const char* Ancestor;
    const char* Below;
  } cases[] = {
      {"/opt/Maker/Product/", "/opt/", "Maker/Product/"},
      {"/opt/Maker/Product", "/opt/", "Maker/Product/"},
      {"/opt/", "/opt/", ""},
      {"/srv/data/", "/", "srv/data/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const std::string ancestor = DeepestExistingAncestor(c.Target, files);
    EXPECT_EQ(ancestor, c.Ancestor) << c.Target;
    EXPECT_EQ(SubFolderBelow(FolderPath(c.Target), ancestor), c.Below) << c.Target;
  }
  testing_fakes::TFakeFiles nothing;  // not even the root: the walk ends at the root
  EXPECT_EQ(DeepestExistingAncestor("/a/b/", nothing), "/");
}

TEST(TargetFolder, ApplyingAChosenFolderKeepsTheSubFolder) {
  // In the "/OPT" case the text is kept, because the prefix match ignores letter case. An empty
  // sub folder leaves the chosen folder alone, and an empty chosen folder keeps the text.
  const struct {
    const char* TargetText;
    const char* SubFolder;
    const char* Folder;
    const char* Text;
  } cases[] = {
      {"/opt/Maker/Product/", "Maker/Product/", "/mnt/d/", "/mnt/d/Maker/Product/"},
      {"/opt/Maker/Product/", "Maker/Product/", "/mnt/d", "/mnt/d/Maker/Product/"},
      {"/opt/Maker/Product/", "Maker/Product/", "/OPT", "/opt/Maker/Product/"},  // already below it
      {"/opt/Maker/Product/", "", "/home/ann/", "/home/ann/"},
      {"", "", "/home/ann/", "/home/ann/"},
      {"/opt/Maker/Product/", "Maker/Product/", "", "/opt/Maker/Product/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TargetFolderText(c.TargetText, c.SubFolder, c.Folder), c.Text) << c.Folder;
  }
}

}  // namespace
}  // namespace setup
