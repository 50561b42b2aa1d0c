#pragma once

// The compiled setup script in memory: the sections of the payload that the authoring tool appended
// to the engine, the command records built from them, and the lookups every command uses
// (parameters, labels, compiler variables, command headers, translations, source lines).
//
// Texts are 8-bit in the process code page: the payload's own code page is converted once, when it
// is loaded. Nothing here is changed while the script runs except the label table (built once when
// interpretation starts) and the translation tables (loaded when a language is chosen); all
// operations run on the interpreter's thread.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "setup/runtime/setup_error.h"
#include "setup/script/command_schema.h"

namespace setup {

class IEnvironment;

using TStringList = std::vector<std::string>;

// The payload's sections, in payload order. Sections 1, 2, 4, 10 and 20 hold one line per command.
struct TScriptLists {
  TStringList FCommandNames;         // 1: name of command i, e.g. Set Variable
  TStringList FCommandIds;           // 2: identity of command i, "{GUID}", unique in the script
  TStringList FParameterBlock;       // 3: groups "identity, P1, P2, ..."; lone "$" restored
  TStringList FFlags;                // 4: "C" when command i is disabled, else empty
  std::string FProductCode;          // 5
  std::string FTitle;                // 6
  TStringList FPluginCommands;       // 7: names of commands carried out by plug-ins
  std::string FPublisher;            // 8, line 1 (also COMPANY)
  std::string FContact;              // 8, line 2
  std::string FHelpLink;             // 8, line 3
  std::string FUpdateInfoLink;       // 8, line 4
  std::string FComments;             // 8, line 5
  std::string FDisplayVersion;       // 8, line 6 (also VERSION)
  TStringList FWebMediaTable;        // 9: pairs block name, stored (obfuscated) password
  TStringList FMediaFolders;         // 10: data sub-folder of command i, e.g. "OFFLINE\", or empty
  std::string FCacheMode;            // 11: decimal text
  TStringList FComponentTable;       // 12: pairs component name (upper case), size
  std::string FRevisionCode;         // 13
  TStringList FFileTable;            // 14: triples media root, file path, folder below the root
  std::string FOfferLanguageChoice;  // 15: "TRUE" offers the language choice
  std::string FDefaultLanguage;      // 16: e.g. "English"
  TStringList FCommandHeaders;       // 17: pairs header text, command index (decimal)
  TStringList FCompilerVariables;    // 18: pairs name, value
  std::string FCodePage;             // 19: code page number of the payload text, e.g. "1252"
  TStringList FLineMap;              // 20: "<source path>*<zero-based line>" of command i

  int CommandCount() const { return static_cast<int>(FCommandNames.size()); }
  // Section 11 as a number; 0 when it is not a decimal integer.
  int CacheModeValue() const;
};

// File and 1-based line of a command, for error reports.
struct TSourceReference {
  std::string FFile;  // file name without folder and extension; empty when unknown
  int FLine = 1;
};

// One command of the script, assembled from the parallel sections.
struct TScriptCommand {
  int FIndex = 0;            // zero-based command index
  std::string FName;         // exact, case-sensitive
  TCommandId FId = TCommandId::None;  // the schema's identifier of the name; None when not in it
  std::string FIdentity;     // parameter 0
  bool FDisabled = false;    // flag "C": never executed, invisible to block matching
  std::string FMediaFolder;  // section 10
  std::string FHeader;       // section 17; empty for commands without header
  TSourceReference FSource;  // section 20
};

// Where the group of each command starts in the parameter block: the first line equal to the
// command's identity, or NoGroup. Takes time in proportion to the block.
inline constexpr std::size_t NoGroup = static_cast<std::size_t>(-1);
std::vector<std::size_t> IndexParameterGroups(const TStringList& identities, const TStringList& parameterBlock);

// The translation lists of the support folder (see translation_tables.h for loading them).
// FMap, FOriginal, FTranslated and FDialogFiles are parallel.
struct TTranslationTables {
  TStringList FMap;          // "translations.Map": key of each line (command identity or control)
  TStringList FOriginal;     // "translations.Original": source text of each line
  TStringList FTranslated;   // "translations.<language>": translated text of each line
  TStringList FDialogFiles;  // "<base name>.mtx": dialog file each line belongs to
};

// Free forms of the lookups, over the raw lists. TSetupScript's members call these.

// Line k positions after the first line equal to the identity (k = 0: the identity itself); empty
// for every k when the identity is not in the block. Throws ESetupError "List index out of bounds
// (<n>)" when the position lies past the end of the block.
std::string GetParameter(const TStringList& parameterBlock, const std::string& identity, int k);

// Replaces "#NAME#" by its value for each pair of the table in order, letter case ignored; repeats
// while the result still holds "#" and changed (at most 100 rounds, so a value that names itself
// cannot hang the engine). Text without "#" is returned untouched.
std::string ExpandCompilerVariables(const TStringList& compilerVariables, const std::string& text);

// "<path>*<n>": file name of the path without folder ("\" or "/") and extension, line n + 1.
// Without "*": empty file, line 1; an n that does not parse gives line 1.
TSourceReference SourceReference(const std::string& lineMapEntry);

// Key of the Localization Variable command: "XLATEKEY$" + name + "$XLATEKEY".
std::string LocalizationKey(const std::string& variableName);

// Translation of parameter k (1-based) of the command whose key is given; see TSetupScript.
std::string LocalizeParameter(const TTranslationTables& tables, const TStringList& compilerVariables,
                              const std::string& text, const std::string& key, int k);

// The loaded script. Owns its lists; the command records are built once by the constructor.
class TSetupScript {
public:
  // Throws ESetupError when the per-command sections do not have one line per command.
  explicit TSetupScript(TScriptLists lists);

  const TScriptLists& Lists() const { return FLists; }
  int CommandCount() const { return static_cast<int>(FCommands.size()); }
  const std::vector<TScriptCommand>& Commands() const { return FCommands; }
  // Throws ESetupError "List index out of bounds (<index>)" outside 0 .. CommandCount() - 1.
  const TScriptCommand& Command(int index) const;
  bool IsDisabled(int index) const { return Command(index).FDisabled; }
  // True when the name is listed in section 7 (exact comparison).
  bool IsPluginCommand(const std::string& name) const;

  // See the free GetParameter. The identity form follows the block's rules exactly (and searches
  // the block); the index form uses the identity of that command and finds its group through the
  // index built when the script was loaded.
  std::string GetParameter(const std::string& identity, int k) const;
  std::string GetParameter(int commandIndex, int k) const;
  // The lines of the command's group after its identity, up to the next group; empty when the
  // command has no group.
  std::span<const std::string> Parameters(int commandIndex) const;
  // Per command, where its group starts in the parameter block (IndexParameterGroups).
  const std::vector<std::size_t>& GroupStarts() const { return FGroupStart; }

  // Label table: alternating entries label name (upper case), command index (decimal text).
  // BuildLabelTable clears it and appends every Label command, disabled or not, in script order.
  void BuildLabelTable();
  const TStringList& LabelTable() const { return FLabels; }
  // Index of the first label of that name (letter case ignored); throws ESetupError "LABEL
  // undefined: <name>" when the table does not hold it.
  int ResolveLabel(const std::string& name) const;

  std::string ExpandCompilerVariables(const std::string& text) const;

  // Header text of the command, found by its decimal index in section 17; empty when absent.
  std::string CommandHeader(int commandIndex) const;
  // As CommandHeader, but throws ESetupError "Unable to obtain command headers. Please rebuild your
  // project." when absent.
  std::string RequireCommandHeader(int commandIndex) const;

  void SetTranslations(TTranslationTables tables) { FTranslations = std::move(tables); }
  const TTranslationTables& Translations() const { return FTranslations; }
  // The translation of a parameter text:
  //   mode = ExpandCompilerVariables("#LOCMODE#"), "NEWONLY" when there is no such variable;
  //   "VARSONLY": only localization-variable keys are translated;
  //   "NEWONLY": a text that differs from its recorded source text stays as it is;
  //   any other mode: every parameter with a key is translated.
  // The translation itself goes through ExpandCompilerVariables. Without a key line, or when the
  // tables are shorter than the key's position, the text is returned unchanged.
  std::string LocalizeParameter(const std::string& text, const std::string& key, int k) const;

  // File and line of the command (section 20).
  TSourceReference SourceReference(int commandIndex) const;

private:
  TScriptLists FLists;
  std::vector<TScriptCommand> FCommands;
  std::vector<std::size_t> FGroupStart;  // per command: its identity line in the block, or NoGroup
  std::vector<std::size_t> FGroupEnd;    // per command: one past its last line
  TStringList FLabels;
  std::unordered_map<std::string, int> FLabelIndex;  // upper-case name -> first label's index
  TTranslationTables FTranslations;
};

// Loading the payload (payload_reader.cpp).

// The bytes appended to an ELF executable: everything after its image end. Empty when nothing is
// appended. Throws ESetupError when the file cannot be read or is not an ELF file.
std::string ReadAppendedPayload(IEnvironment& environment, const std::string& executablePath);

// Parses a payload (CR LF lines, sections 1 to 20), restores escaped "$" parameters and converts
// every text from the payload's code page (section 19) to the process code page. Throws
// ESetupError "The setup script is damaged: ..." when a section is missing or inconsistent.
TScriptLists LoadPayload(std::string_view bytes);

// ReadAppendedPayload + LoadPayload. Throws ENoPayload when nothing is appended.
class ENoPayload : public ESetupError {
public:
  ENoPayload() : ESetupError("For internal use only") {}
};
TScriptLists LoadPayloadFromExecutable(IEnvironment& environment, const std::string& executablePath);

}  // namespace setup
