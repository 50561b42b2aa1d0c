#include "setup/interpreter/language_choice.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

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

namespace fs = std::filesystem;

constexpr const char* TranslationsPrefix = "translations.";

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string FirstLineOf(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadTextLines(path, std::string(), lines) || lines.empty()) return std::string();
  return lines.front();
}

}  // namespace

std::vector<std::string> ListTranslationLanguages(const std::string& supportFolder) {
  std::vector<std::string> languages;
  std::error_code error;
  for (fs::directory_iterator it(supportFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(TranslationsPrefix, 0) != 0) continue;
    if (name == "translations.Map" || name == "translations.Original") continue;
    if (name.find("shared") != std::string::npos) continue;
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
  const TScriptLists& lists = context.Script.Lists();
  variables.DefineVariable("LANGUAGE", std::string(), kReasonInitialization);

  std::string current;
  const std::string& support = state.SupportFolder;
  if (FileExists(support + state.BaseName + ".mtx")) {
    const std::vector<std::string> languages = ListTranslationLanguages(support);
    if (!lists.FDefaultLanguage.empty() &&
        FileExists(support + TranslationsPrefix + lists.FDefaultLanguage)) {
      current = lists.FDefaultLanguage;
    }
    if (!languages.empty()) {
      const bool maintenance = TextToBool(variables.GetValue("MAINTENANCE"));
      if (lists.FOfferLanguageChoice == "TRUE" && !maintenance && !patchExists) {
        TLanguageRequest request;
        request.Caption = Msg(bmSelectLanguageCaption);
        request.Prompt = Msg(bmSelectLanguagePrompt);
        request.Languages = languages;
        const std::string user = LanguageNameOf(UserLanguageId(
            run.Environment.Facts(), TLocaleScope::UserDefault, TLanguageKind::CurrentLanguage));
        const bool userListed = std::find(languages.begin(), languages.end(), user) != languages.end();
        request.Preselected = userListed ? user : current;
        if (state.Silent) {
          current = request.Preselected;
        } else {
          const auto chosen = run.UserInterface.ChooseLanguage(request);
          if (!chosen) return false;
          current = *chosen;
        }
      } else if (maintenance || patchExists) {
        const std::string recorded = FirstLineOf(
            ToFileSystemPath(variables.GetValue("ENGINECACHE")) + state.BaseName + ".lan");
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
  if (!language.empty() && language != context.LoadedLanguage) {
    const TSetupState& state = run.State;
    context.Script.SetTranslations(LoadTranslationTables(state.SupportFolder, language, state.BaseName,
                                                         context.Script.Lists().FCodePage));
    const std::string shared = state.SupportFolder + "shared.translations." + language;
    if (FileExists(shared)) BuiltInMessages().LoadFile(run.Environment, shared, language);
    context.LoadedLanguage = language;
    context.CurrentLanguage = language;
  }
  variables.SetVariable("LANGUAGE", context.CurrentLanguage, kReasonInitialization);
}

}  // namespace setup
