/*
 * Fills the program-wide folder globals at start-up. ProgramFilePath finds the running program
 * file, and DataModuleCreate derives the application and help folders from it. It then reads the
 * version values, builds the common and configuration data folders from the special folders and
 * the product version, creates a missing configuration folder and sets the short date pattern.
 * GetSpecialFolderPath wraps the injected folder lookup in trace begin and end lines.
 */
#include "scrivet/engine/application_startup.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

#include "scrivet/engine/application_global.h"
#include "scrivet/engine/date_format.h"
#include "scrivet/engine/file_util_lib.h"
#include "scrivet/engine/version_information.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {

std::string ApplicationPath;
std::string CommonDataPath;
std::string ConfigurationPath;
std::string HelpPath;

namespace {

// Replaces only the first "%s". A pattern without one comes back unchanged.
std::string ReplacePercentS(const std::string& pattern, const std::string& value) {
  const size_t at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

}  // namespace

std::string ProgramFilePath(const std::string& argument0) {
  char buffer[PATH_MAX];
  if (argument0.find('/') != std::string::npos) {
    // Started through a link (such as /usr/bin/scrivet): the program's folder is that of the file
    // the link leads to, where its help pages lie.
    struct stat link {};
    // realpath is used only when argument0 is a symbolic link. A plain path, or a link that
    // realpath cannot resolve, goes to ExpandFileName.
    if (lstat(argument0.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(argument0.c_str(), buffer) != nullptr) {
      return buffer;
    }
    return ExpandFileName(argument0);
  }
  // readlink does not end the buffer with a zero, so the returned length builds the string, and
  // one byte of the buffer is kept spare.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // A failed or empty readlink falls back to argument0 as given.
  if (length <= 0) return ExpandFileName(argument0);
  return std::string(buffer, static_cast<size_t>(length));
}

TDataModule_ApplicationStartup::TDataModule_ApplicationStartup(const std::vector<std::string>& arguments,
                                                               const ISpecialFolders& folders,
                                                               std::optional<std::string> dateOrder)
    : FArguments(arguments), FFolders(folders), FDateOrder(std::move(dateOrder)) {}

std::string TDataModule_ApplicationStartup::GetSpecialFolderPath(int folderId) const {
  DataModule_Debug().TraceBegin("TDataModule_ApplicationStartup.GetSpecialFolderPath");
  std::string path = FFolders.Path(folderId);
  DataModule_Debug().TraceEnd();
  return path;
}

void TDataModule_ApplicationStartup::DataModuleCreate() {
  TDataModule_Debug& trace = DataModule_Debug();
  trace.TraceBegin("TDataModule_ApplicationStartup.DataModuleCreate");
  // An empty argument list gives an empty name, which has no "/" and so takes the /proc route.
  std::string program = ProgramFilePath(FArguments.empty() ? std::string() : FArguments[0]);
  ApplicationPath = ExtractFilePath(program);
  HelpPath = ApplicationPath + "HELP/";
  // Must come before dataFolder is used, because the lambda reads VersionValues.ProductVersion.
  FileVersionInformation(ApplicationPath + ExtractFileName(program));
  // For a special folder "/home/u/.config" and product version "1.2", this gives
  // "/home/u/.config/" + CompanyName + "/Scrivet/1.2/". A missing special folder yields "", so the
  // path starts at the root.
  auto dataFolder = [&](int folderId) {
    return GetSpecialFolderPath(folderId) + "/" + CompanyName + "/" + ApplicationName + "/" +
           VersionValues.ProductVersion + "/";
  };
  CommonDataPath = dataFolder(CSIDL_COMMON_APPDATA);
  ConfigurationPath = dataFolder(CSIDL_LOCAL_APPDATA);
  if (!DirectoryExists(ConfigurationPath)) {
    trace.cscDebugBox1().AddLine("Configuration Path does not exist");
    trace.cscDebugBox1().AddLine(ConfigurationPath);
    std::error_code error;
    // The error_code overload keeps a failure from throwing. Success is judged by checking for the
    // folder again, and either outcome goes only to the trace.
    std::filesystem::create_directories(ConfigurationPath, error);
    bool built = DirectoryExists(ConfigurationPath);
    trace.cscDebugBox1().AddLine(
        ReplacePercentS(built ? "%s path built successfully" : "%s path force build failed", ConfigurationPath));
  }
  // A date order given to the constructor overrides the locale's.
  ImposeShortDatePattern(FDateOrder ? *FDateOrder : LocaleDateOrder());
  trace.TraceEnd();
}

}  // namespace scrivet
