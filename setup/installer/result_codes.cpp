/*
 * Maps installer result codes to their texts through one constant table that is searched in order.
 * ResultText returns the text of the first entry with a matching code. A code that is not in the
 * table gets a generated text holding its number.
 */
#include "setup/installer/result_codes.h"

namespace setup::installer {

namespace {

struct TResultText {
  unsigned Code;
  const char* Text;
};

// The lookup scans every entry, so row order only matters between rows with equal codes. A code
// added to the header needs a row here, or it reads as unknown.
constexpr TResultText ResultTexts[] = {
    {kResultSuccess, "The operation completed successfully."},
    {kResultUserExit, "The installation was cancelled by the user."},
    {kResultInstallFailure, "A fatal error occurred during the installation."},
    {kResultProductNotInstalled, "This action is only valid for products that are installed."},
    {kResultInstallBusy,
     "Another installation is already in progress. Complete that installation before proceeding with this "
     "one."},
    {kResultPackageOpenFailed,
     "The installation package could not be opened. Verify that the package exists and that you can read "
     "it."},
    {kResultPackageInvalid,
     "The installation package could not be opened: it is not a valid installation package."},
    {kResultPatchOpenFailed,
     "The patch package could not be opened. Verify that the patch package exists and that you can read it."},
    {kResultInvalidCommandLine, "The command line of the installation is not valid."},
    {kResultRestartInitiated, "The installer has started a restart to complete the installation."},
    {kResultRestartRequired, "A restart is required to complete the installation."},
};

}  // namespace

std::string ResultText(unsigned code) {
  for (const TResultText& entry : ResultTexts) {
    if (entry.Code == code) return entry.Text;
  }
  // For example, code 42 gives "Unknown installer result 42.".
  return "Unknown installer result " + std::to_string(code) + ".";
}

}  // namespace setup::installer
