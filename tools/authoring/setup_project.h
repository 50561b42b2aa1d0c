#pragma once

// The readable setup project: one INI-like project file naming the product, its tables and the
// files that make up the package. The format is described in docs/setup-authoring.md.

#include <string>
#include <utility>
#include <vector>

namespace setup::authoring {

using TNameValueList = std::vector<std::pair<std::string, std::string>>;

struct TFileTableRow {
  std::string FRoot;    // media root, e.g. "OFFLINE"
  std::string FPath;    // file path below the command folder
  std::string FFolder;  // folder of the file below the media root
};

struct TSetupProject {
  std::string FProjectFile;  // path as given
  std::string FFolder;       // folder of the project file, with trailing "/"

  // [Product]
  std::string FProductCode;        // required, "{GUID}"
  std::string FRevisionCode;       // empty: a fresh one for every build
  std::string FTitle;
  std::string FPublisher;
  std::string FContact;
  std::string FHelpLink;
  std::string FUpdateInfoLink;
  std::string FComments;
  std::string FVersion;
  std::string FCacheMode = "0";
  std::string FCodePage = "65001";  // code page of the payload text
  std::string FBaseName = "setup";  // file name of the engine in the package

  // [Languages]
  std::string FOfferLanguageChoice = "FALSE";
  std::string FDefaultLanguage = "English";
  std::string FLanguageFile;  // appended to wdm.lib; empty: none

  // [Paths], relative to the project folder
  std::string FScript = "setup.script";
  std::string FSupportFolder = "support";
  std::string FDataFolder = "data";

  // [Build]
  std::string FDefaultMedia = "OFFLINE\\";  // media folder of commands that need installation data

  TNameValueList FComponents;         // [Components] NAME = size
  TNameValueList FCompilerVariables;  // [Variables] NAME = value, in order
  TNameValueList FWebMedia;           // [WebMedia] block = password
  std::vector<std::string> FPluginCommands;  // [Plugins] one name per line
  std::vector<TFileTableRow> FFiles;         // [Files] root | path | folder

  // A path of the project made absolute against the project folder.
  std::string Resolve(const std::string& relative) const;
};

// Reads and checks the project file. Throws EAuthoringError "<file>:<line>: <problem>".
TSetupProject ReadSetupProject(const std::string& path);

// Splits "a | b | c" at every "|" outside double quotes; each part trimmed. A part that is one
// double-quoted text as a whole is unquoted ("" inside stands for one "); any other part is kept
// as written, quotes included (an expression such as "1" = "1" and "a|b" < "c" is one part). A
// double quote in the middle of a part without a closing one later on the line is an ordinary
// character. Throws EAuthoringError with "where" when a part starts with a quote that is never
// closed.
std::vector<std::string> SplitBars(const std::string& text, const std::string& where);
// Whether the text is one double-quoted text as a whole, and that text without its quotes.
bool IsQuotedText(const std::string& text);
std::string UnquotedText(const std::string& text);

}  // namespace setup::authoring
