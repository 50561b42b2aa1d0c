#pragma once

// Fakes of the dialog services for tests of the dialog model and its views: files in memory,
// timers fired by hand, prompts with preset answers, and a fixture that loads a dialog from
// inline description and rule texts.

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/dialog_host.h"
#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/pool_template.h"
#include "setup/dialogs/rule_file.h"
#include "setup/dialogs/text_compare.h"
#include "setup/runtime/variable_manager.h"

namespace setup::testing_fakes {

// Files map full paths to bytes; folders are a separate set of paths, each ending in "/".
class TFakeFiles : public IDialogFiles {
public:
  void AddFile(const std::string& path, const std::string& bytes) {
    FFiles[path] = bytes;
    // Registers every enclosing folder up to the root: "/a/b/f" inserts "/a/b/", "/a/" and "/". A
    // path without "/" adds no folder.
    for (std::string folder = path.substr(0, path.rfind('/') + 1); !folder.empty();) {
      FFolders.insert(folder);
      if (folder == "/") break;
      std::string trimmed = folder.substr(0, folder.size() - 1);
      folder = trimmed.substr(0, trimmed.rfind('/') + 1);
    }
  }
  void AddFolder(const std::string& folder) {
    // Unlike AddFile, no parents are added, so "/opt/" alone does not make "/" exist.
    std::string path = folder.back() == '/' ? folder : folder + "/";
    FFolders.insert(path);
  }
  // Only the file goes; its folders stay.
  void Remove(const std::string& path) { FFiles.erase(path); }

  std::optional<std::string> FindFile(const std::string& folder, const std::string& name) const override {
    // An exact path wins. Otherwise the folder part must match exactly and the rest must equal
    // `name` ignoring case, and the length check keeps deeper paths out. The first hit in path
    // order is returned.
    if (FFiles.count(folder + name)) return folder + name;
    for (const auto& [path, bytes] : FFiles) {
      if (path.size() == folder.size() + name.size() && path.compare(0, folder.size(), folder) == 0 &&
          SameTextIgnoringCase(path.substr(folder.size()), name))
        return path;
    }
    return std::nullopt;
  }
  std::optional<std::string> ReadFile(const std::string& path) const override {
    const auto found = FFiles.find(path);
    if (found == FFiles.end()) return std::nullopt;
    return found->second;
  }
  bool IsFile(const std::string& path) const override { return FFiles.count(path) > 0; }
  bool IsFolder(const std::string& path) const override {
    // A path without a trailing "/" is looked up with one, so "/opt" and "/opt/" both count.
    return FFolders.count(path.empty() || path.back() == '/' ? path : path + "/") > 0;
  }
  std::vector<std::string> MountPoints() const override { return FMounts; }

  std::vector<std::string> FMounts{"/"};

private:
  std::map<std::string, std::string> FFiles;
  std::set<std::string> FFolders;
};

class TFakeTranslations : public IDialogTranslations {
public:
  std::string ActiveLanguage() const override { return FLanguage; }
  std::optional<std::string> ControlText(const std::string& dialogFile, const std::string& control) const override {
    if (FLanguage.empty()) return std::nullopt;
    // Keys are upper-cased with any ".dfm" ending dropped: "Page.dfm" and "btnNext" look up
    // "PAGE.BTNNEXT".
    std::string file = UpperAscii(dialogFile);
    if (EndsWithIgnoringCase(file, ".DFM")) file.resize(file.size() - 4);
    const auto found = FTexts.find(file + "." + UpperAscii(control));
    if (found == FTexts.end()) return std::nullopt;
    return found->second;
  }
  std::string FLanguage;
  std::map<std::string, std::string> FTexts;  // "WELCOME.LBLTITLE" -> text
};

class TFakeClock : public IDialogClock {
public:
  TTimerId StartTimer(int milliseconds, std::function<void()> expired) override {
    // Ids start at 1 and are never reused.
    const TTimerId id = ++FLastId;
    FTimers[id] = {milliseconds, std::move(expired)};
    return id;
  }
  void StopTimer(TTimerId id) override { FTimers.erase(id); }
  // Fires every timer that runs for `milliseconds` (timers started while firing wait).
  void Fire(int milliseconds) {
    // Ids are gathered first because callbacks may start or stop timers and so change the map.
    std::vector<TTimerId> due;
    for (const auto& [id, timer] : FTimers)
      if (timer.first == milliseconds) due.push_back(id);
    for (TTimerId id : due) {
      const auto found = FTimers.find(id);
      // An earlier callback in this round may have stopped this timer.
      if (found == FTimers.end()) continue;
      auto callback = std::move(found->second.second);
      // Each timer fires once: it is removed before its callback runs, so repeating takes a new
      // StartTimer.
      FTimers.erase(found);
      callback();
    }
  }
  std::size_t Running(int milliseconds) const {
    std::size_t count = 0;
    for (const auto& [id, timer] : FTimers) count += timer.first == milliseconds;
    return count;
  }

private:
  TTimerId FLastId = 0;
  std::map<TTimerId, std::pair<int, std::function<void()>>> FTimers;
};

class TFakePrompts : public IDialogPrompts {
public:
  bool ConfirmCancel(std::uintptr_t owner) override {
    FCancelQuestions.push_back(owner);
    // Each question is recorded with its owner; the answer is FConfirm, false unless a test sets
    // it.
    return FConfirm;
  }
  std::optional<std::string> BrowseForFolder(std::uintptr_t, const std::string& initialFolder) override {
    FBrowsedFrom.push_back(initialFolder);
    // The start folder is recorded; an unset FFolder answers with no folder.
    return FFolder;
  }
  bool FConfirm = false;
  std::optional<std::string> FFolder;
  std::vector<std::uintptr_t> FCancelQuestions;
  std::vector<std::string> FBrowsedFrom;
};

class TFakeTaskbar : public IDialogTaskbar {
public:
  void SetTaskbarProgressMode(bool override, bool error) override {
    // Records calls as strings such as "override error" or "restore".
    FCalls.push_back(std::string(override ? "override" : "restore") + (error ? " error" : ""));
  }
  void ShowProgress(std::int64_t position, std::int64_t maximum) override {
    FCalls.push_back("progress " + std::to_string(position) + "/" + std::to_string(maximum));
  }
  bool TrayIconVisible() const override { return FTrayIcon; }
  std::vector<std::string> FCalls;
  bool FTrayIcon = false;
};

class TFakeComponents : public IDialogComponents {
public:
  std::vector<TTreeNode> FeatureTree() const override { return FTree; }
  std::vector<std::pair<std::string, bool>> FeatureList() const override { return FList; }
  void CheckFeature(const std::string& item, bool checked) override {
    for (auto& [name, state] : FList)
      if (name == item && !FLocked.count(name)) state = checked;
  }
  std::optional<std::string> Description(const std::string& feature) const override {
    const auto found = FDescriptions.find(feature);
    if (found == FDescriptions.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::int64_t> Size(const std::string& feature) const override {
    const auto found = FSizes.find(feature);
    if (found == FSizes.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::int64_t> RequiredSpace() const override { return FRequired; }
  std::optional<std::int64_t> FreeSpace() const override { return FFree; }
  std::string FormatByteSize(std::int64_t bytes) const override { return std::to_string(bytes) + " bytes"; }

  std::vector<TTreeNode> FTree;
  std::vector<std::pair<std::string, bool>> FList;
  std::set<std::string> FLocked;
  std::map<std::string, std::string> FDescriptions;
  std::map<std::string, std::int64_t> FSizes;
  std::optional<std::int64_t> FRequired;
  std::optional<std::int64_t> FFree;
};

class TFakeShell : public IDialogShell {
public:
  void OpenAddress(const std::string& address) override { FCalls.push_back("open " + address); }
  void PlaySound(const std::string& file) override { FCalls.push_back("play " + file); }
  void StartProgram(const std::string& file, const std::string& parameters) override {
    FCalls.push_back("start " + file + " " + parameters);
  }
  std::vector<std::string> FCalls;
};

class TFakeRunState : public IDialogRunState {
public:
  bool Silent() const override { return FSilent; }
  bool WorkerBusy() const override { return FBusy; }
  std::string FlashUnavailableText() const override { return "Unable to play Flash movie"; }
  bool FSilent = false;
  bool FBusy = false;
};

struct TAssignment {
  std::string Name;
  std::string Value;
  std::string Reason;
  // Equal when all three fields are, so a Trace can be compared with EXPECT_EQ.
  bool operator==(const TAssignment& other) const {
    return std::tie(Name, Value, Reason) == std::tie(other.Name, other.Value, other.Reason);
  }
};

// Lets gtest print a failing assignment as "NAME=value (reason)".
inline std::ostream& operator<<(std::ostream& out, const TAssignment& assignment) {
  return out << assignment.Name << "=" << assignment.Value << " (" << assignment.Reason << ")";
}

// Everything a dialog needs, with the support folder "/support/" and TARGETDIR "/opt/Maker/Product/"
// of which only "/opt/" exists.
class TDialogFixture {
public:
  TDialogFixture()
      : Variables(false),
        Services{Variables, Files, Translations, Clock, Prompts, Taskbar, Components, Shell, RunState},
        Context(Services) {
    Context.SupportFolder = "/support/";
    Context.CodePage = "65001";
    Context.Trace = [this](const std::string& name, const std::string& value, const std::string& reason) {
      Trace.push_back({name, value, reason});
    };
    // AddFolder adds no parents, so "/" itself does not exist here.
    Files.AddFolder("/support/");
    Files.AddFolder("/opt/");
    Variables.SetValue("TARGETDIR", "/opt/Maker/Product/");
  }

  // Parses a description and rules given as text into a dialog named `file`.
  std::unique_ptr<TPoolTemplate> Make(const std::string& dfm, const std::string& rules = std::string(),
                                      const std::string& file = "Page.dfm") {
    // The one file name serves as the form source, the dialog name and, with ".wdmf" added, the
    // rule file named in EFormError messages. An empty rules text gives no rules.
    TDialogForm form = TDialogForm::FromObject(ParseForm(dfm, TFormSource{file, "65001"}), file);
    return std::make_unique<TPoolTemplate>(Context, std::move(form), ParseRuleFile(rules, file + ".wdmf"), file);
  }

  TVariableManager Variables;
  TFakeFiles Files;
  TFakeTranslations Translations;
  TFakeClock Clock;
  TFakePrompts Prompts;
  TFakeTaskbar Taskbar;
  TFakeComponents Components;
  TFakeShell Shell;
  TFakeRunState RunState;
  // Declared after every member it is built from, so those exist before it; Context in turn
  // follows Services.
  TDialogServices Services;
  TDialogContext Context;
  std::vector<TAssignment> Trace;
};

}  // namespace setup::testing_fakes
