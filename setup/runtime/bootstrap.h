// The bootstrap: the whole life of a setup process around the script interpreter. It prepares the
// process, loads the built-in messages, reads the command line, shows the splash and preparing
// windows, takes the compiled script from behind its own executable image, unpacks the setup
// resources into a fresh support folder, preloads the dialogs, runs the script and removes the
// support folder again, tagging every phase in the setup log.
//
// The script machinery and the windows are reached through the interfaces below, which the program
// implements over the interpreter and Qt (and tests over fakes). Everything runs on the
// user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace setup {

class IEnvironment;
class IPathLock;
class IUserInterface;
class TArchiveLibrary;
class TSetupLog;
struct TRunContext;
struct TSetupState;
struct TCommandLine;

// Exit codes of the bootstrap's own failures.
inline constexpr int kExitRuntimeError = 11;
inline constexpr int kExitNoPayload = 13;
inline constexpr int kExitResourceMissing = 14;
inline constexpr int kExitResourceDecompression = 15;
inline constexpr int kExitDatabaseMissing = 16;
// A question came up with no display, no terminal, no answer file and no silent switch.
inline constexpr int kExitNoOneToAsk = 17;

// The splash picture and the small "preparing" window with its progress bar.
class ISplashScreens {
public:
  virtual ~ISplashScreens() = default;
  // Shows the splash with the picture at `picturePath` (when the file exists and can be read) and
  // the preparing window below it, or the preparing window alone, centred. `caption` and `text` are
  // the preparing window's caption and label.
  virtual void Show(const std::string& picturePath, const std::string& caption, const std::string& text) = 0;
  // Whether the preparing window is shown.
  virtual bool PreparingShown() const = 0;
  // Sets the progress bar's range 0 .. maximum and its position.
  virtual void SetProgress(int maximum, int position) = 0;
  // Advances the progress bar by one and repaints the windows.
  virtual void StepProgress() = 0;
  // Hides and destroys the preparing window, then the splash. Harmless when nothing is shown.
  virtual void Close() = 0;
  // Handle of the preparing window as the owner of message boxes; 0 when it is not shown.
  virtual std::uintptr_t OwnerHandle() const = 0;
};

// Splash screens for runs that show none (silent, update, headless).
class TNoSplashScreens : public ISplashScreens {
public:
  void Show(const std::string&, const std::string&, const std::string&) override {}
  bool PreparingShown() const override { return false; }
  void SetProgress(int, int) override {}
  void StepProgress() override {}
  void Close() override {}
  std::uintptr_t OwnerHandle() const override { return 0; }
};

// How the script run ended, as far as the bootstrap cares.
enum class TScriptOutcome {
  Finished,          // the script ran; the cache rules were applied
  ValidationFailed,  // the script failed validation; the process ends with the state's exit code
};

// The compiled script and what runs it.
class IBootstrapScript {
public:
  virtual ~IBootstrapScript() = default;
  // Reads the payload copied to `payloadFile` into the script lists. Throws ESetupError when the
  // payload is damaged.
  virtual void LoadScript(const std::string& payloadFile) = 0;
  // The enabled "Display Dialog" commands in script order: command index and dialog name
  // (parameter 1).
  virtual std::vector<std::pair<int, std::string>> DialogsToPreload() const = 0;
  // Prepares the dialog host for the support folder, before the first preload.
  virtual void PrepareDialogHost(const std::string& supportFolder) = 0;
  // Loads the dialog of `formFilePath` under `key`. Throws ESetupError when it cannot be loaded.
  virtual void PreloadDialog(const std::string& key, const std::string& formFilePath) = 0;
  // Runs the interpreter on the loaded script and then applies the engine-cache rules. Sets the
  // exit code in the setup state.
  virtual TScriptOutcome RunScript(const std::string& databasePath) = 0;
  // Releases the script lists.
  virtual void ReleaseScript() = 0;
};

class TBootstrap {
public:
  // The run's environment, state, setup log and user interface come from `run`. Every reference
  // must outlive the object.
  TBootstrap(const TRunContext& run, ISplashScreens& splash, IBootstrapScript& script);
  ~TBootstrap();

  // Process preparation before the command line: restricts the process to its first processor,
  // sets the engine folder, base name and temporary folder (creating it when missing) from the
  // executable's full path, and loads the built-in messages from the language file appended to
  // "<engine folder>wdm.lib".
  void PrepareProcess(const std::string& executablePath);

  // Loads the archive library "<engine folder>wdm.lib". Throws ESetupError when it cannot be
  // loaded: the engine cannot run without it.
  void LoadArchiveLibrary();
  // The loaded library; null before LoadArchiveLibrary.
  TArchiveLibrary* ArchiveLibrary() const { return FArchive.get(); }

  // The rest of the run: command line, splash, payload, support folder, resources, dialogs, the
  // script and the clean-up. Returns the exit code of the process.
  int Run(const TCommandLine& commandLine);

private:
  // An error box owned by the preparing window; nothing in a silent run.
  void ShowError(const std::string& text);
  void Log(const std::string& line);
  // From the payload to the released script: payload, support folder, resources, database,
  // dialogs and the script run. Returns an exit code to leave at once with, or -1 to go on to the
  // clean-up.
  int RunFrame();
  void RemoveSupportFolder();
  // Sets the exit code of an error exit and returns it.
  int Leave(int exitCode);

  TSetupState& FState;
  IEnvironment& FEnvironment;
  TSetupLog& FLog;
  std::unique_ptr<TArchiveLibrary> FArchive;
  // Held while the support folder exists: tells later runs that its owner is alive.
  std::unique_ptr<IPathLock> FSupportFolderLock;
  IUserInterface& FUserInterface;
  ISplashScreens& FSplash;
  IBootstrapScript& FScript;
};

}  // namespace setup
