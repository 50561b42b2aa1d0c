/*
 * Builds the minimal example project twice, the second time as a patch from the first, then reads
 * both packages back. It checks that the patch reuses the installed action's header and product
 * code, that it carries just the changed and added files, and that the second build marks its data
 * folders with its revision. It ends by giving the earlier project another product code and
 * expecting the patch build to refuse it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "setup/installer/package_reader.h"
#include "setup/platform/environment.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/temp_folder.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/package_builder.h"

namespace setup::authoring {
namespace {

namespace fs = std::filesystem;

// The minimal example in two versions: the second changes one file and adds one.
TEST(PatchBuild, ThePatchNamesTheInstalledActionsAndCarriesWhatChanged) {
  testing::TTempFolder folder;
  const fs::path first = fs::path(folder.Path()) / "v1", second = fs::path(folder.Path()) / "v2";
  fs::copy(SCRIVET_SOURCE_DIR "/examples/setup/minimal", first, fs::copy_options::recursive);
  fs::copy(first, second, fs::copy_options::recursive);
  testing::WriteBytes(second / "data/OFFLINE/program/hello.txt", "Hello from the second version.\n");
  testing::WriteBytes(second / "data/OFFLINE/program/added.txt", "added\n");

  TBuildOptions options;
  // The engine image is read from the running test executable itself, which is an ELF file.
  options.FEngine = fs::read_symlink("/proc/self/exe").string();
  options.FLibrary = SCRIVET_BIN_DIR "/wdm.lib";
  options.FProjectFile = (first / "setup.project").string();
  options.FOutputFolder = folder.Path() + "package1";
  BuildPackage(options);
  options.FProjectFile = (second / "setup.project").string();
  options.FOutputFolder = folder.Path() + "package2";
  // Naming the first project as the earlier version makes this build write setup.msp beside
  // setup.msi in package2.
  options.FPatchFrom = (first / "setup.project").string();
  BuildPackage(options);

  installer::TPackage installed, patch;
  ASSERT_TRUE(installer::ReadPackage(*setup::CreateSystemEnvironment(), folder.Path() + "package1/setup.msi",
                                     installed)
                  .Ok());
  ASSERT_TRUE(
      installer::ReadPackage(*setup::CreateSystemEnvironment(), folder.Path() + "package2/setup.msp", patch)
          .Ok());
  ASSERT_EQ(patch.Actions.size(), 1u);
  ASSERT_EQ(installed.Actions.size(), 1u);
  // Equal headers show that the header derived from product code, command and parameters came out
  // the same in both builds.
  EXPECT_EQ(patch.Actions[0].Header, installed.Actions[0].Header);
  EXPECT_EQ(patch.Property("ProductCode"), installed.Property("ProductCode"));
  std::vector<std::string> targets;
  for (const auto& file : patch.Files) targets.push_back(file.Target);
  // The patch names exactly these two targets, in this order.
  EXPECT_EQ(targets, (std::vector<std::string>{"added.txt", "hello.txt"}));
  // The data folder and its media folder carry the marker file of the package's revision.
  installer::TPackage current;
  ASSERT_TRUE(
      installer::ReadPackage(*setup::CreateSystemEnvironment(), folder.Path() + "package2/setup.msi", current)
          .Ok());
  const std::string revision = current.SummaryValue(installer::kSummaryPackageCode);
  EXPECT_TRUE(fs::is_regular_file(folder.Path() + "package2/data/" + revision));
  EXPECT_TRUE(fs::is_regular_file(folder.Path() + "package2/data/OFFLINE/" + revision));

  // Another product's project cannot be the earlier version.
  std::string text = testing::ReadBytes(first / "setup.project");
  const std::size_t code = text.find(installed.Property("ProductCode"));
  ASSERT_NE(code, std::string::npos);
  // Overwrites the 38 characters of the braced product code with a different braced code of the
  // same length.
  text.replace(code, 38, "{00000000-1111-4222-8333-444444444444}");
  testing::WriteBytes(first / "setup.project", text);
  // Even with FForce set, building from the edited earlier project must throw.
  options.FForce = true;
  EXPECT_THROW(BuildPackage(options), EAuthoringError);
}

}  // namespace
}  // namespace setup::authoring
