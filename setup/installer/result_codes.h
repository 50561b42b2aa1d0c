// Result codes of the installer service and their texts.
#pragma once

#include <string>

namespace setup::installer {

inline constexpr unsigned kResultSuccess = 0;
inline constexpr unsigned kResultUserExit = 1602;
inline constexpr unsigned kResultInstallFailure = 1603;
inline constexpr unsigned kResultProductNotInstalled = 1605;
inline constexpr unsigned kResultInstallBusy = 1618;
inline constexpr unsigned kResultPackageOpenFailed = 1619;
inline constexpr unsigned kResultPackageInvalid = 1620;
inline constexpr unsigned kResultInvalidCommandLine = 1639;
inline constexpr unsigned kResultPatchOpenFailed = 1636;
inline constexpr unsigned kResultRestartInitiated = 1641;
inline constexpr unsigned kResultRestartRequired = 3010;

// The text of a result code, ending with a full stop; a code of no known meaning gives
// "Unknown installer result <code>.".
std::string ResultText(unsigned code);

}  // namespace setup::installer
