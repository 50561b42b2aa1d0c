/*
 * Runs the engine's start-up. PrepareProcess records the executable's folder, name and temporary
 * folder and loads translated messages, LoadArchiveLibrary creates the archive reader, and Run
 * applies the command line, shows the splash and calls RunFrame. RunFrame copies the payload
 * appended after the executable's ELF image into a temporary file for the script, creates a
 * support folder, extracts the resource archive into it, copies the database and patch there,
 * preloads dialogs and runs the script. All steps share FState; temporary files go at scope end,
 * the support folder when Run finishes, each also registered for removal on interruption.
 */
#include "setup/runtime/bootstrap.h"

#include "setup/platform/elf_image.h"
#include "setup/platform/environment.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/command_line.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_archive.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/support_folder.h"

namespace setup {

namespace {

// Deletes a file when the scope ends, also on an exception, and on an interruption before.
class TRemoveOnExit {
public:
  // Registering in the constructor covers a file created just before, even if the process is
  // interrupted inside the scope.
  TRemoveOnExit(IEnvironment& environment, std::string path) : FEnvironment(environment), FPath(std::move(path)) {
    FEnvironment.RemoveOnInterrupt(FPath);
  }
  // Deletes the file first, then withdraws the interrupt registration for a path that is now gone.
  ~TRemoveOnExit() {
    FEnvironment.RemoveFile(FPath);
    FEnvironment.KeepOnInterrupt(FPath);
  }
  TRemoveOnExit(const TRemoveOnExit&) = delete;
  TRemoveOnExit& operator=(const TRemoveOnExit&) = delete;

private:
  IEnvironment& FEnvironment;
  std::string FPath;
};

// Throws the status's message when it is a failure.
void Check(const TStatus& status) {
  // Turns a failed status into an exception that Run catches and reports as a runtime error.
  if (!status.Ok()) throw ESetupError(status.Message());
}

// "/a/b/setup.x" gives "/a/b/"; a name without folder gives "".
std::string FolderOf(const std::string& path) {
  // A name without a slash, as "setup.x", gives "", so EngineFolder + name stays just the name.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file name without its last extension (a leading dot starts no extension).
std::string StemOf(const std::string& path) {
  // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // ".profile" keeps its name, "a.tar.gz" gives "a.tar", and "setup" stays "setup".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

TBootstrap::TBootstrap(const TRunContext& run, ISplashScreens& splash, IBootstrapScript& script)
    : FState(run.State),
      FEnvironment(run.Environment),
      FLog(run.Log),
      FUserInterface(run.UserInterface),
      FSplash(splash),
      FScript(script) {}

TBootstrap::~TBootstrap() = default;

void TBootstrap::PrepareProcess(const std::string& executablePath) {
  // The engine always ran on one processor; the programs it starts inherit that.
  FEnvironment.RestrictToFirstProcessor();

  // EngineFolder keeps its trailing slash so later code joins names without a separator:
  // "/opt/x/setup.x" gives "/opt/x/" and BaseName "setup".
  FState.ExecutablePath = executablePath;
  FState.EngineFolder = FolderOf(executablePath);
  FState.BaseName = StemOf(executablePath);
  FState.TempFolder = FEnvironment.Folders().Folder(TSpecialFolder::Temp);
  FEnvironment.CreateFolders(FState.TempFolder);

  // The language file travels behind the archive library's image. Without it the English
  // defaults stay in force.
  std::string languageFile;
  // When no unique file can be created the language step is skipped and the built-in defaults
  // remain.
  if (CreateUniqueFile(FEnvironment, FState.TempFolder, "lang", ".loc", languageFile).Ok()) {
    TRemoveOnExit removeLanguageFile(FEnvironment, languageFile);
    // The extracted file is removed when this block ends, after the messages were read from it.
    if (ExtractLanguageFile(FEnvironment, FState.EngineFolder + "wdm.lib", languageFile)) {
      LoadBuiltInMessages(FEnvironment, languageFile);
    }
  }
}

void TBootstrap::LoadArchiveLibrary() {
  // Must run before Run: RunFrame throws when FArchive is still null at the extraction step, after
  // the payload and support folder were already handled.
  FArchive = std::make_unique<TArchiveLibrary>(FEnvironment, FState.EngineFolder + "wdm.lib");
}

void TBootstrap::Log(const std::string& line) { FLog.Write(line); }

void TBootstrap::ShowError(const std::string& text) {
  // Silent runs show nothing; the exit code is the only sign of the error.
  if (FState.Silent) return;
  TMessageBoxRequest request;
  request.Text = text;
  request.Caption = WizardTitle();
  request.Icon = TMessageIcon::Error;
  request.Buttons = TMessageButtons::Ok;
  // Owned by the splash window so the box appears above it while the splash is still shown.
  request.Owner = FSplash.OwnerHandle();
  FUserInterface.ShowMessageBox(request);
}

int TBootstrap::Run(const TCommandLine& commandLine) {
  // Derived from the executable: "/opt/x/setup.x" gives "/opt/x/setup.res"; it is set before the
  // command line is applied to the state.
  FState.ResourceArchive = FState.EngineFolder + FState.BaseName + ".res";
  ApplyCommandLine(commandLine, FState);
  FLog.SetFile(FState.LogFileName);

  Log("<Wendmoor>");
  Log("  <SetupSplash>");
  // No splash for silent runs or updates.
  if (!FState.Silent && !FState.Update) {
    FSplash.Show(FState.EngineFolder + "setup.bmp", Msg(bmWizardCaption), Msg(bmPreparingWizard));
  }

  try {
    int code = RunFrame();
    // A code of 0 or more is an early end chosen by RunFrame and is returned at once; -1 means the
    // script ran through and the cleanup below follows.
    if (code >= 0) {
      FSplash.Close();
      return code;
    }
  } catch (const std::exception& e) {
    FSplash.Close();
    // Unlike ShowError, this box appears even in a silent run.
    FState.ExitCode = kExitRuntimeError;
    TMessageBoxRequest request;
    request.Text = Msg(bmRuntimeErrorInInstall) + e.what();
    request.Caption = WizardTitle();
    request.Icon = TMessageIcon::Error;
    request.Buttons = TMessageButtons::Ok;
    FUserInterface.ShowMessageBox(request);
  }

  // Reached after a complete run or a caught exception, so the support folder is removed in both
  // cases.
  Log("  <CachedSupportDir>");
  RemoveSupportFolder();
  Log("  </CachedSupportDir>");
  Log("</Wendmoor>");
  return FState.ExitCode;
}

int TBootstrap::RunFrame() {
  // The payload behind the executable image.
  Log("    <StubSize>");
  // The offset where the ELF image ends; everything after it in the file is the payload.
  std::optional<std::uint64_t> stubSize = ElfImageEnd(FEnvironment, FState.ExecutablePath);
  if (!stubSize) throw ESetupError("Cannot read the program file " + FState.ExecutablePath);
  const std::uint64_t fileSize = FEnvironment.FileInfo(FState.ExecutablePath).Size;
  // Equal sizes mean nothing is appended to the executable.
  if (fileSize <= *stubSize) {
    ShowError("For internal use only");
    return Leave(kExitNoPayload);
  }
  Log("    </StubSize>");
  Log("    <StubData>");
  {
    std::string payloadFile;
    Check(CreateUniqueFile(FEnvironment, FState.TempFolder, "wdm", ".tmp", payloadFile));
    // Declared before the script loads the copy, so the copy is deleted when the block ends, also
    // when LoadScript throws.
    TRemoveOnExit removePayload(FEnvironment, payloadFile);
    {
      // Gone before the script reads the copy: the payload is in memory once at a time.
      std::string payload;
      // For a 5000000-byte file whose image ends at 1200000, the last 3800000 bytes are read; mode
      // 0600 makes the copy readable by its owner only.
      Check(FEnvironment.ReadFileRange(FState.ExecutablePath, *stubSize, fileSize - *stubSize, payload));
      Check(FEnvironment.WriteFile(payloadFile, payload, 0600));
    }
    Log("    </StubData>");
    Log("    <GlobalLists>");
    FScript.LoadScript(payloadFile);
  }
  Log("    </GlobalLists>");

  Log("    <SupportDir>");
  FState.SupportFolder = CreateSupportFolder(FEnvironment, FState.TempFolder);
  // Registered right after creation so an interrupt also removes it; RemoveSupportFolder withdraws
  // the registration.
  FEnvironment.RemoveOnInterrupt(FState.SupportFolder);
  Log("    </SupportDir>");

  Log("    <ExtractArchive>");
  if (!IsFile(FEnvironment, FState.ResourceArchive)) {
    ShowError(Msg(bmSetupResourceNotFound));
    return Leave(kExitResourceMissing);
  }
  if (!FArchive) throw ESetupError("The archive library is not loaded");
  std::string message;
  // `message` receives the library's detail, but only the generic decompression text is shown.
  if (!FArchive->ExtractSetupArchive(FState.ResourceArchive, "", FState.SupportFolder, nullptr, {}, true, true,
                                     message)) {
    ShowError(Msg(bmSetupResourceDecompression));
    return Leave(kExitResourceDecompression);
  }
  Log("    </ExtractArchive>");

  Log("    <ExtractResource>");
  const std::string database = FState.EngineFolder + FState.BaseName + ".msi";
  const std::string patch = FState.EngineFolder + FState.BaseName + ".msp";
  // Either a database or a patch is enough; the error comes only when both are missing.
  if (!IsFile(FEnvironment, database) && !IsFile(FEnvironment, patch)) {
    ShowError(Msg(bmSetupDatabaseNotFound));
    return Leave(kExitDatabaseMissing);
  }
  Log("    </ExtractResource>");
  Log("    <ResourcePath>");
  // Each copy is writable for its owner, whatever the source's attributes; a missing one is skipped.
  for (const std::string& source : {database, patch}) {
    if (!IsFile(FEnvironment, source)) continue;
    // Keeps the name relative to the engine folder: "/opt/x/setup.msi" becomes SupportFolder +
    // "setup.msi".
    const std::string copy = FState.SupportFolder + source.substr(FState.EngineFolder.size());
    Check(FEnvironment.CopyFile(source, copy));
    FEnvironment.AddPermissions(copy, 0600);
  }
  Log("    </ResourcePath>");
  FState.DataFolder = FState.EngineFolder + "data/";

  Log("    <Dialogs>");
  std::vector<std::pair<int, std::string>> dialogs = FScript.DialogsToPreload();
  // The progress is sized to the dialog count before the loop steps it once per dialog.
  if (FSplash.PreparingShown()) FSplash.SetProgress(static_cast<int>(dialogs.size()), 1);
  FScript.PrepareDialogHost(FState.SupportFolder);
  for (const auto& [index, name] : dialogs) {
    // Each dialog is keyed by its index as text and read from its ".dfm" file in the support
    // folder.
    FScript.PreloadDialog(std::to_string(index), FState.SupportFolder + name + ".dfm");
    if (FSplash.PreparingShown()) FSplash.StepProgress();
  }
  Log("    </Dialogs>");
  FSplash.Close();
  Log("  </SetupSplash>");

  Log("  <RunScript>");
  // The script runs on the database copy in the support folder, not on the original beside the
  // executable.
  TScriptOutcome outcome = FScript.RunScript(FState.SupportFolder + FState.BaseName + ".msi");
  if (outcome == TScriptOutcome::ValidationFailed) {
    // The process ends at once, but leaves nothing of its own in the temporary folder.
    RemoveSupportFolder();
    // Run returns this code directly when it is 0 or more, skipping its own cleanup.
    return FState.ExitCode;
  }
  Log("  </RunScript>");
  Log("  <Free>");
  FScript.ReleaseScript();
  Log("  </Free>");
  // -1 tells Run to clean up and return FState.ExitCode.
  return -1;
}

// Records the code in the state and returns it, so an early return both sets and reports the exit
// code.
int TBootstrap::Leave(int exitCode) {
  FState.ExitCode = exitCode;
  return exitCode;
}

void TBootstrap::RemoveSupportFolder() {
  // Empty until RunFrame created the folder, so a failure before that deletes nothing.
  if (FState.SupportFolder.empty()) return;
  if (IsFolder(FEnvironment, FState.SupportFolder)) DeleteFolderTree(FEnvironment, FState.SupportFolder);
  // Withdraws the interrupt registration also when the folder was already gone.
  FEnvironment.KeepOnInterrupt(FState.SupportFolder);
}

}  // namespace setup
