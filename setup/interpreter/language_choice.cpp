/*
 * Picks the setup language at start-up and loads its translation tables whenever LANGUAGE changes.
 * ListTranslationLanguages scans the support folder for translation files. ChooseSetupLanguage
 * combines that list with the script's default, the user's locale, a language dialog or the
 * language recorded in the engine cache. LoadLanguageWhenChanged then runs each cycle and compares
 * LANGUAGE with the language the context loaded last.
 */
#include "setup/interpreter/language_choice.h"

#include <algorithm>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/platform/environment.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/script/translation_tables.h"

namespace setup {
namespace {

constexpr const char* TranslationsPrefix = "translations.";

// Empty when the file cannot be read or has no lines, so a missing record leaves the caller's
// choice alone.
std::string FirstLineOf(IEnvironment& environment, const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadTextLines(environment, path, std::string(), lines) || lines.empty()) return std::string();
  return lines.front();
}

}  // namespace

std::vector<std::string> ListTranslationLanguages(IEnvironment& environment,
                                                  const std::string& supportFolder) {
  std::vector<std::string> languages;
  std::vector<TFolderEntry> entries;
  environment.ListFolder(supportFolder, entries);
  for (const TFolderEntry& entry : entries) {
    const std::string& name = entry.Name;
    if (name.rfind(TranslationsPrefix, 0) != 0) continue;
    if (name == "translations.Map" || name == "translations.Original") continue;
    if (name.find("shared") != std::string::npos) continue;
    // A name that is just the prefix yields an empty language, which is dropped.
    const std::string language = name.substr(std::string(TranslationsPrefix).size());
    if (!language.empty()) languages.push_back(language);
  }
  std::sort(languages.begin(), languages.end());
  return languages;
}

bool ChooseSetupLanguage(TInterpreterContext& context, bool patchExists) {
  const TRunContext& run = context.Run;
  TVariableManager& variables = run.Variables;
  const TSetupState& state = run.State;
  IEnvironment& environment = run.Environment;
  const TScriptLists& lists = context.Script.Lists();
  variables.DefineVariable("LANGUAGE", std::string(), kReasonInitialization);

  std::string current;
  const std::string& support = state.SupportFolder;
  // Without "<BaseName>.mtx" in the support folder nothing is chosen, and LANGUAGE ends empty.
  if (IsFile(environment, support + state.BaseName + ".mtx")) {
    const std::vector<std::string> languages = ListTranslationLanguages(environment, support);
    // The default counts only when its translation file exists. It is kept even when the folder
    // lists no language.
    if (!lists.FDefaultLanguage.empty() &&
        IsFile(environment, support + TranslationsPrefix + lists.FDefaultLanguage)) {
      current = lists.FDefaultLanguage;
    }
    if (!languages.empty()) {
      const bool maintenance = TextToBool(variables.GetValue("MAINTENANCE"));
      // Only the exact text "TRUE" offers the dialog, and maintenance runs and patches never see
      // it.
      if (lists.FOfferLanguageChoice == "TRUE" && !maintenance && !patchExists) {
        TLanguageRequest request;
        request.Caption = Msg(bmSelectLanguageCaption);
        request.Prompt = Msg(bmSelectLanguagePrompt);
        request.Languages = languages;
        const std::string user = LanguageNameOf(UserLanguageId(
            run.Environment.Facts(), TLocaleScope::UserDefault, TLanguageKind::CurrentLanguage));
        const bool userListed = std::find(languages.begin(), languages.end(), user) != languages.end();
        // A user language missing from the list falls back to the default, which is empty when the
        // default had no translation file.
        request.Preselected = userListed ? user : current;
        if (state.Silent) {
          current = request.Preselected;
        } else {
          const auto chosen = run.UserInterface.ChooseLanguage(request);
          // Cancel returns before LANGUAGE is set, so it stays empty as defined above.
          if (!chosen) return false;
          current = *chosen;
        }
      } else if (maintenance || patchExists) {
        const std::string recorded = FirstLineOf(
            environment, ToFileSystemPath(variables.GetValue("ENGINECACHE")) + state.BaseName + ".lan");
        // An unreadable record, or one whose first line is blank, keeps the default.
        if (!recorded.empty()) current = recorded;
      }
    }
  }
  context.CurrentLanguage = current;
  variables.SetVariable("LANGUAGE", current, kReasonInitialization);
  return true;
}

void LoadLanguageWhenChanged(TInterpreterContext& context) {
  const TRunContext& run = context.Run;
  TVariableManager& variables = run.Variables;
  const std::string language = variables.GetValue("LANGUAGE");
  // This runs every cycle, but only a new, non-empty value reloads the tables, so each change is
  // loaded once.
  if (!language.empty() && language != context.LoadedLanguage) {
    const TSetupState& state = run.State;
    context.Script.SetTranslations(LoadTranslationTables(run.Environment, state.SupportFolder, language,
                                                         state.BaseName, context.Script.Lists().FCodePage));
    const std::string shared = state.SupportFolder + "shared.translations." + language;
    if (IsFile(run.Environment, shared)) BuiltInMessages().LoadFile(run.Environment, shared, language);
    context.LoadedLanguage = language;
    context.CurrentLanguage = language;
  }
  // Written every cycle, so a script that clears LANGUAGE gets the current language back instead
  // of unloading it.
  variables.SetVariable("LANGUAGE", context.CurrentLanguage, kReasonInitialization);
}

}  // namespace setup
