/*
 * Reads the four translation lists from the support folder. Each file's bytes pass through
 * TextLinesOf, which picks the source encoding from a byte-order mark or else from the given code
 * page. It then converts the text to the process code page, cuts it at the first NUL and splits it
 * into lines. LoadTranslationTables ignores ReadTextLines's result, so an unreadable file simply
 * leaves its list empty.
 */
#include "setup/script/translation_tables.h"

#include "setup/platform/environment.h"
#include "setup/platform/text_lines.h"
#include "setup/script/code_page.h"

namespace setup {

bool ReadTextLines(IEnvironment& environment, const std::string& path, const std::string& codePage,
                   TStringList& lines) {
  // Clearing first means a failed read hands back an empty list rather than whatever the caller
  // passed in.
  lines.clear();
  std::string bytes;
  if (!environment.ReadFile(path, bytes).Ok()) return false;
  lines = TextLinesOf(std::move(bytes), codePage);
  return true;
}

TStringList TextLinesOf(std::string bytes, const std::string& codePage) {
  std::string from = codePage.empty() ? ProcessCodeSet() : CodeSetOf(codePage);
  // A byte-order mark overrides codePage and is stripped: "\xEF\xBB\xBFWeiter" is converted from
  // UTF-8 as "Weiter". Inputs shorter than the mark compare unequal and keep the chosen code page.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bytes.erase(0, 3);
    from = "UTF-8";
  } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
    bytes.erase(0, 2);
    from = "UTF-16LE";
  } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
    bytes.erase(0, 2);
    from = "UTF-16BE";
  }
  std::string text = ConvertCodePage(bytes, from, ProcessCodeSet());
  const std::size_t nul = text.find('\0');
  // Everything from the first NUL on is dropped before splitting.
  if (nul != std::string::npos) text.erase(nul);
  return SplitTextLines(text);
}

TTranslationTables LoadTranslationTables(IEnvironment& environment, const std::string& supportFolder,
                                         const std::string& language, const std::string& baseName,
                                         const std::string& codePage) {
  TTranslationTables tables;
  ReadTextLines(environment, supportFolder + "translations.Map", codePage, tables.FMap);
  ReadTextLines(environment, supportFolder + "translations.Original", codePage, tables.FOriginal);
  ReadTextLines(environment, supportFolder + "translations." + language, codePage, tables.FTranslated);
  ReadTextLines(environment, supportFolder + baseName + ".mtx", codePage, tables.FDialogFiles);
  return tables;
}

}  // namespace setup
