#include "setup/runtime/bootstrap.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "setup/platform/elf_image.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/command_line.h"
#include "setup/runtime/setup_archive.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/support_folder.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

// Keeps the process on the first processor it may use, as the engine always ran on one.
void RestrictToFirstProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(cpu, &first);
    ::sched_setaffinity(0, sizeof first, &first);
    return;
  }
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Deletes a file when the scope ends, also on an exception.
class TRemoveOnExit {
public:
  explicit TRemoveOnExit(std::string path) : FPath(std::move(path)) { RemoveOnInterrupt(FPath); }
  ~TRemoveOnExit() {
    if (!FPath.empty()) RemoveFile(FPath);
    KeepOnInterrupt(FPath);
  }
  TRemoveOnExit(const TRemoveOnExit&) = delete;
  TRemoveOnExit& operator=(const TRemoveOnExit&) = delete;

private:
  std::string FPath;
};

// Copies the bytes of `source` from `offset` to its end into the existing file `destination`.
void CopyTail(const std::string& source, std::uint64_t offset, const std::string& destination) {
  std::ifstream in(source, std::ios::binary);
  if (!in) throw ESetupError("Cannot read " + source);
  in.seekg(static_cast<std::streamoff>(offset));
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  if (!out) throw ESetupError("Cannot write " + destination);
  out << in.rdbuf();
  out.close();
  if (!out) throw ESetupError("Cannot write " + destination);
}

// Copies `source` over `destination` and makes the copy writable for its owner; a missing source
// is skipped.
void CopyWithNormalAttributes(const std::string& source, const std::string& destination) {
  if (!FileExists(source)) return;
  std::error_code ec;
  fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
  if (ec) throw ESetupError("Cannot copy " + source + " to " + destination + ": " + ec.message());
  fs::permissions(destination, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace

std::string CreateExclusiveFile(const std::string& folder, const std::string& stem, const std::string& extension) {
  for (int n = 0; n < 10000; ++n) {
    std::string path = folder + stem + (n == 0 ? std::string() : std::to_string(n)) + extension;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) throw ESetupError("Cannot create " + path + ": " + std::strerror(errno));
  }
  throw ESetupError("Cannot create a temporary file in " + folder);
}

TBootstrap::TBootstrap(TSetupState& state, IUserInterface& userInterface, ISplashScreens& splash,
                       IBootstrapScript& script)
    : FState(state), FUserInterface(userInterface), FSplash(splash), FScript(script) {}

void TBootstrap::PrepareProcess(const std::string& executablePath) {
  RestrictToFirstProcessor();

  fs::path executable(executablePath);
  FState.ExecutablePath = executablePath;
  FState.EngineFolder = WithTrailingSlash(executable.parent_path().string());
  FState.BaseName = executable.stem().string();
  FState.TempFolder = SpecialFolders().Folder(TSpecialFolder::Temp);
  std::error_code ec;
  fs::create_directories(FState.TempFolder, ec);

  // The language file travels behind the archive library's image.
  try {
    std::string languageFile = CreateExclusiveFile(FState.TempFolder, "lang", ".loc");
    TRemoveOnExit removeLanguageFile(languageFile);
    if (ExtractLanguageFile(FState.EngineFolder + "wdm.lib", languageFile)) LoadBuiltInMessages(languageFile);
  } catch (const ESetupError&) {
    // Without a language file the English defaults stay in force.
  }
}

void TBootstrap::Log(const std::string& line) { WriteSetupLog(line); }

void TBootstrap::ShowError(const std::string& text) {
  if (FState.Silent) return;
  TMessageBoxRequest request;
  request.Text = text;
  request.Caption = WizardTitle();
  request.Icon = TMessageIcon::Error;
  request.Buttons = TMessageButtons::Ok;
  request.Owner = FSplash.OwnerHandle();
  FUserInterface.ShowMessageBox(request);
}

int TBootstrap::Run(const TCommandLine& commandLine) {
  FState.ResourceArchive = FState.EngineFolder + FState.BaseName + ".res";
  ApplyCommandLine(commandLine, FState);
  SetSetupLogFile(FState.LogFileName);

  Log("<Wendmoor>");
  Log("  <SetupSplash>");
  if (!FState.Silent && !FState.Update) {
    FSplash.Show(FState.EngineFolder + "setup.bmp", Msg(bmWizardCaption), Msg(bmPreparingWizard));
  }

  try {
    int code = RunFrame();
    if (code >= 0) {
      FSplash.Close();
      return code;
    }
  } catch (const std::exception& e) {
    FSplash.Close();
    FState.ExitCode = kExitRuntimeError;
    TMessageBoxRequest request;
    request.Text = Msg(bmRuntimeErrorInInstall) + e.what();
    request.Caption = WizardTitle();
    request.Icon = TMessageIcon::Error;
    request.Buttons = TMessageButtons::Ok;
    FUserInterface.ShowMessageBox(request);
  }

  Log("  <CachedSupportDir>");
  RemoveSupportFolder();
  Log("  </CachedSupportDir>");
  Log("</Wendmoor>");
  return FState.ExitCode;
}

int TBootstrap::RunFrame() {
  // The payload behind the executable image.
  Log("    <StubSize>");
  std::optional<std::uint64_t> stubSize = ElfImageEnd(FState.ExecutablePath);
  if (!stubSize) throw ESetupError("Cannot read the program file " + FState.ExecutablePath);
  std::error_code ec;
  std::uint64_t fileSize = fs::file_size(FState.ExecutablePath, ec);
  if (ec) throw ESetupError("Cannot read the program file " + FState.ExecutablePath);
  if (fileSize <= *stubSize) {
    ShowError("For internal use only");
    return Leave(kExitNoPayload);
  }
  Log("    </StubSize>");
  Log("    <StubData>");
  {
    std::string payloadFile = CreateExclusiveFile(FState.TempFolder, "wdm", ".tmp");
    TRemoveOnExit removePayload(payloadFile);
    CopyTail(FState.ExecutablePath, *stubSize, payloadFile);
    Log("    </StubData>");
    Log("    <GlobalLists>");
    FScript.LoadScript(payloadFile);
  }
  Log("    </GlobalLists>");

  Log("    <SupportDir>");
  FState.SupportFolder = CreateSupportFolder(FState.TempFolder);
  RemoveOnInterrupt(FState.SupportFolder);
  Log("    </SupportDir>");

  Log("    <ExtractArchive>");
  if (!FileExists(FState.ResourceArchive)) {
    ShowError(Msg(bmSetupResourceNotFound));
    return Leave(kExitResourceMissing);
  }
  std::string message;
  if (!ExtractSetupArchive(FState.ResourceArchive, "", FState.SupportFolder, nullptr, {}, true, true, message)) {
    ShowError(Msg(bmSetupResourceDecompression));
    return Leave(kExitResourceDecompression);
  }
  Log("    </ExtractArchive>");

  Log("    <ExtractResource>");
  const std::string database = FState.EngineFolder + FState.BaseName + ".msi";
  const std::string patch = FState.EngineFolder + FState.BaseName + ".msp";
  if (!FileExists(database) && !FileExists(patch)) {
    ShowError(Msg(bmSetupDatabaseNotFound));
    return Leave(kExitDatabaseMissing);
  }
  Log("    </ExtractResource>");
  Log("    <ResourcePath>");
  CopyWithNormalAttributes(database, FState.SupportFolder + FState.BaseName + ".msi");
  CopyWithNormalAttributes(patch, FState.SupportFolder + FState.BaseName + ".msp");
  Log("    </ResourcePath>");
  FState.DataFolder = FState.EngineFolder + "data/";

  Log("    <Dialogs>");
  std::vector<std::pair<int, std::string>> dialogs = FScript.DialogsToPreload();
  if (FSplash.PreparingShown()) FSplash.SetProgress(static_cast<int>(dialogs.size()), 1);
  FScript.PrepareDialogHost(FState.SupportFolder);
  for (const auto& [index, name] : dialogs) {
    FScript.PreloadDialog(std::to_string(index), FState.SupportFolder + name + ".dfm");
    if (FSplash.PreparingShown()) FSplash.StepProgress();
  }
  Log("    </Dialogs>");
  FSplash.Close();
  Log("  </SetupSplash>");

  Log("  <RunScript>");
  TScriptOutcome outcome = FScript.RunScript(FState.SupportFolder + FState.BaseName + ".msi");
  if (outcome == TScriptOutcome::ValidationFailed) {
    // The process ends at once, but leaves nothing of its own in the temporary folder.
    RemoveSupportFolder();
    return FState.ExitCode;
  }
  Log("  </RunScript>");
  Log("  <Free>");
  FScript.ReleaseScript();
  Log("  </Free>");
  return -1;
}

int TBootstrap::Leave(int exitCode) {
  FState.ExitCode = exitCode;
  return exitCode;
}

void TBootstrap::RemoveSupportFolder() {
  if (FState.SupportFolder.empty()) return;
  std::error_code ec;
  if (fs::is_directory(FState.SupportFolder, ec)) DeleteFolderTree(FState.SupportFolder);
  KeepOnInterrupt(FState.SupportFolder);
}

}  // namespace setup
