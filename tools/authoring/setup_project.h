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

// Splits "a | b | c" at "|" outside double quotes; each part trimmed, a quoted part unquoted (""
// inside stands for one "). Throws EAuthoringError with "what" when a quote is not closed or text
// follows a closing quote.
std::vector<std::string> SplitBars(const std::string& text, const std::string& where);

}  // namespace setup::authoring
