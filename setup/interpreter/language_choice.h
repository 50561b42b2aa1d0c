#pragma once

// The choice of the setup language at start and the loading of its translations.

#include <string>
#include <vector>

namespace setup {

class IEnvironment;
struct TInterpreterContext;

// The languages with a translation file "translations.<language>" in the support folder (with its
// trailing "/"), sorted by name; "translations.Map", "translations.Original" and names containing
// "shared" are not languages.
std::vector<std::string> ListTranslationLanguages(IEnvironment& environment,
                                                  const std::string& supportFolder);

// Defines LANGUAGE empty, chooses the language (the default language of the script when it is
// translated; the user's choice in the language dialog when the script offers it and this is a
// first installation; the language recorded in the engine cache for maintenance and patches)
// and sets LANGUAGE to it. False when the user cancelled the language dialog (never in a silent
// run).
bool ChooseSetupLanguage(TInterpreterContext& context, bool patchExists);

// Loads the translation tables of LANGUAGE when it is not empty and differs from the language
// loaded last, and the built-in messages of "shared.translations.<language>" when that file
// exists; LANGUAGE then becomes the current language. Finally sets LANGUAGE to the current
// language.
void LoadLanguageWhenChanged(TInterpreterContext& context);

}  // namespace setup
