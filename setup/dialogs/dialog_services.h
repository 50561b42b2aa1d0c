#pragma once

// What the dialog model asks of the rest of the engine, as small interfaces the engine adapts:
// files of the support folder, translations of control texts, timers of the user-interface
// thread, the user's prompts (the cancel question and the folder browser), the taskbar, the
// component information, the desktop shell (links of HTML pages) and the state of the run.
// Every call is made on the user-interface thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace setup {

class TVariableManager;
struct TTreeNode;

class IDialogFiles {
public:
  virtual ~IDialogFiles() = default;
  // The path of the file `name` in `folder` (which ends with "/"): the name as given when such a
  // file exists, else one whose name differs only in ASCII letter case; nothing when neither does.
  virtual std::optional<std::string> FindFile(const std::string& folder, const std::string& name) const = 0;
  // The whole file; nothing when it cannot be read.
  virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;
  virtual bool IsFile(const std::string& path) const = 0;
  virtual bool IsFolder(const std::string& path) const = 0;
  // The mount points of the machine, each ending with "/", for drive lists.
  virtual std::vector<std::string> MountPoints() const = 0;
};

class IDialogTranslations {
public:
  virtual ~IDialogTranslations() = default;
  // The active setup language; empty when none is active.
  virtual std::string ActiveLanguage() const = 0;
  // The translated text of a control (its dialog file name with or without ".dfm", letter case
  // ignored, and its name), when a language is active and the translation lists hold one.
  // Line breaks in it are "$NEWLINE$".
  virtual std::optional<std::string> ControlText(const std::string& dialogFile,
                                                 const std::string& control) const = 0;
};

// One-shot timers run by the user-interface thread's message loop.
class IDialogClock {
public:
  virtual ~IDialogClock() = default;
  using TTimerId = int;
  // Calls `expired` once after `milliseconds`, from the message loop. Ids are never 0.
  virtual TTimerId StartTimer(int milliseconds, std::function<void()> expired) = 0;
  // Stops a timer that has not fired yet; an unknown or fired id is ignored.
  virtual void StopTimer(TTimerId id) = 0;
};

class IDialogPrompts {
public:
  virtual ~IDialogPrompts() = default;
  // The cancel question, owned by the window `owner`: wizard title as caption, "Are you sure you
  // want to cancel?", Yes and No, the question icon, No the default. True for Yes.
  virtual bool ConfirmCancel(std::uintptr_t owner) = 0;
  // The folder browser owned by `owner`; the chosen folder, or nothing when the user cancelled.
  virtual std::optional<std::string> BrowseForFolder(std::uintptr_t owner, const std::string& initialFolder) = 0;
};

class IDialogTaskbar {
public:
  virtual ~IDialogTaskbar() = default;
  // Pauses (override) or restores the taskbar progress around a prompt.
  virtual void SetTaskbarProgressMode(bool override, bool error) = 0;
  // The taskbar progress of a refresh of the progress display (PROGRESSMODE decides the state).
  virtual void ShowProgress(std::int64_t position, std::int64_t maximum) = 0;
  // Whether the notification-area icon is shown (minimising a dialog then hides it there).
  virtual bool TrayIconVisible() const = 0;
};

// The components of the setup as dialogs show them: the feature tree and list, and the figures
// of the component information texts.
class IDialogComponents {
public:
  virtual ~IDialogComponents() = default;
  virtual std::vector<TTreeNode> FeatureTree() const = 0;
  // Top-level features with their checked state.
  virtual std::vector<std::pair<std::string, bool>> FeatureList() const = 0;
  // The user checked or unchecked an item of the feature list.
  virtual void CheckFeature(const std::string& item, bool checked) = 0;
  // Nothing when the figure cannot be told.
  virtual std::optional<std::string> Description(const std::string& feature) const = 0;
  virtual std::optional<std::int64_t> Size(const std::string& feature) const = 0;
  virtual std::optional<std::int64_t> RequiredSpace() const = 0;
  virtual std::optional<std::int64_t> FreeSpace() const = 0;  // on the drive of TARGETDIR
  // "1,048,575 bytes", "1,024 KB", "3,072 MB".
  virtual std::string FormatByteSize(std::int64_t bytes) const = 0;
};

// The desktop's services for the links of HTML pages.
class IDialogShell {
public:
  virtual ~IDialogShell() = default;
  virtual void OpenAddress(const std::string& address) = 0;
  virtual void PlaySound(const std::string& file) = 0;
  virtual void StartProgram(const std::string& file, const std::string& parameters) = 0;
};

class IDialogRunState {
public:
  virtual ~IDialogRunState() = default;
  virtual bool Silent() const = 0;
  // The worker-busy mark: a worker thread is running and the user-interface thread waits for it.
  virtual bool WorkerBusy() const = 0;
  // Message 112 of the built-in messages, "Unable to play Flash movie".
  virtual std::string FlashUnavailableText() const = 0;
};

// Everything a dialog uses; all must outlive the dialogs.
struct TDialogServices {
  TVariableManager& Variables;
  IDialogFiles& Files;
  IDialogTranslations& Translations;
  IDialogClock& Clock;
  IDialogPrompts& Prompts;
  IDialogTaskbar& Taskbar;
  IDialogComponents& Components;
  IDialogShell& Shell;
  IDialogRunState& RunState;
};

}  // namespace setup
