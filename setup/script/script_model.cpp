/*
 * Builds the in-memory script from the parsed sections and answers the lookups that commands make.
 * TSetupScript's constructor checks the per-command sections and indexes where each command's
 * parameter group starts and ends. It also maps command indexes to headers and assembles one
 * TScriptCommand per command. The free functions work on raw lists and the members forward to them
 * with the script's own lists. BuildLabelTable must run before ResolveLabel can find anything, and
 * SetTranslations before LocalizeParameter has tables to search.
 */
#include "setup/script/script_model.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace setup {

namespace {

// Only ASCII letters change, so other bytes of an 8-bit code page keep their value and a string's
// length never changes.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = UpperAscii(c);
  return result;
}

// Lengths are compared first; then each byte is compared with ASCII letters folded.
bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// Every occurrence of "pattern" in "text" replaced, letter case ignored (ASCII).
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& replacement) {
  // An empty pattern would match at every position, so the text is returned as it is.
  if (pattern.empty()) return text;
  // Upper-casing keeps lengths, so a match found in upperText sits at the same position in text,
  // and the copied pieces keep their case. Example: "a#Title#b" with "#TITLE#" matches at 1,
  // giving "a" + replacement + "b".
  const std::string upperText = UpperCase(text);
  const std::string upperPattern = UpperCase(pattern);
  std::string result;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = upperText.find(upperPattern, from);
    if (at == std::string::npos) break;
    result.append(text, from, at - from);
    result += replacement;
    // The search resumes after the match, so matches never overlap and a replacement is not
    // searched again in this call.
    from = at + pattern.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

bool ParseInt(const std::string& text, int& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts a leading "-" but not "+", so one "+" is skipped here; "+" alone then fails
  // because nothing is left.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be consumed and fit in int: "12" gives true, while "12x", "" and
  // out-of-range values give false.
  return error == std::errc() && end == last && first != last;
}

[[noreturn]] void ThrowIndexError(long long index) {
  throw ESetupError("List index out of bounds (" + std::to_string(index) + ")");
}

std::string ErrorSectionCount(int section, std::size_t lines, std::size_t commands) {
  return "The setup script is damaged: section " + std::to_string(section) + " has " +
         std::to_string(lines) + " lines for " + std::to_string(commands) + " commands";
}

}  // namespace

int TScriptLists::CacheModeValue() const {
  int value = 0;
  return ParseInt(FCacheMode, value) ? value : 0;
}

std::string GetParameter(const TStringList& parameterBlock, const std::string& identity, int k) {
  for (std::size_t i = 0; i < parameterBlock.size(); ++i) {
    if (parameterBlock[i] != identity) continue;
    const long long position = static_cast<long long>(i) + k;
    if (position < 0 || position >= static_cast<long long>(parameterBlock.size()))
      ThrowIndexError(position);
    return parameterBlock[static_cast<std::size_t>(position)];
  }
  // An identity absent from the block gives empty text for any k, with no bounds check.
  return std::string();
}

std::string ExpandCompilerVariables(const TStringList& compilerVariables, const std::string& text) {
  constexpr int MaxRounds = 100;
  std::string current = text;
  for (int round = 0; round < MaxRounds; ++round) {
    if (current.find('#') == std::string::npos) return current;
    std::string result = current;
    // Pairs apply in table order, each to the previous result, and an unpaired last name is
    // ignored. Example: with TITLE=Demo, "#title# setup" becomes "Demo setup" in round 1, and
    // round 2 returns it because no "#" is left.
    for (std::size_t i = 0; i + 1 < compilerVariables.size(); i += 2)
      result = ReplaceAllIgnoreCase(result, "#" + compilerVariables[i] + "#", compilerVariables[i + 1]);
    // No change means no known name remains, so a "#" that is plain text or part of an unknown
    // name ends the loop here.
    if (result == current) return result;
    current = std::move(result);
  }
  return current;
}

TSourceReference SourceReference(const std::string& lineMapEntry) {
  TSourceReference reference;
  const std::size_t star = lineMapEntry.find('*');
  if (star == std::string::npos) return reference;
  std::string file = lineMapEntry.substr(0, star);
  // Both separators count, so "C:\Proj\Main.src" and "dir/Main.src" both give "Main"; rfind drops
  // only the last extension.
  const std::size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.erase(dot);
  reference.FFile = file;
  int line = 0;
  if (ParseInt(lineMapEntry.substr(star + 1), line) && line < 2147483647) reference.FLine = line + 1;
  return reference;
}

std::string LocalizationKey(const std::string& variableName) {
  return "XLATEKEY$" + variableName + "$XLATEKEY";
}

std::string LocalizeParameter(const TTranslationTables& tables, const TStringList& compilerVariables,
                              const std::string& text, const std::string& key, int k) {
  // Without a LOCMODE pair the text comes back unchanged, which selects the default NEWONLY. Mode
  // names compare case-insensitively below.
  std::string mode = ExpandCompilerVariables(compilerVariables, "#LOCMODE#");
  if (mode == "#LOCMODE#") mode = "NEWONLY";
  // Both markers anywhere in the key make it a localization-variable key, as built by
  // LocalizationKey.
  const bool variableKey = key.find("XLATEKEY$") != std::string::npos &&
                           key.find("$XLATEKEY") != std::string::npos;
  if (SameTextAscii(mode, "VARSONLY") && !variableKey) return text;

  // The key match ignores ASCII case and takes the first map line only; first equal to the size
  // means the key was not found.
  std::size_t first = tables.FMap.size();
  for (std::size_t i = 0; i < tables.FMap.size(); ++i) {
    if (SameTextAscii(tables.FMap[i], key)) {
      first = i;
      break;
    }
  }
  if (first == tables.FMap.size() || k < 1) return text;
  const std::size_t position = first + static_cast<std::size_t>(k) - 1;
  if (SameTextAscii(mode, "NEWONLY")) {
    // NEWONLY compares exactly, letter case included, so a text that differs from its recorded
    // original keeps its own wording.
    if (position >= tables.FOriginal.size() || tables.FOriginal[position] != text) return text;
  }
  if (position >= tables.FTranslated.size()) return text;
  // A translated text may hold compiler variables, which are expanded like any other text.
  return ExpandCompilerVariables(compilerVariables, tables.FTranslated[position]);
}

std::vector<std::size_t> IndexParameterGroups(const TStringList& identities, const TStringList& parameterBlock) {
  // Keys are views into identities, which outlive the map because both are confined to this call.
  // Duplicate identities share one entry and so get the same start.
  std::unordered_map<std::string_view, std::size_t> firstLine;
  firstLine.reserve(identities.size());
  // Only lines as long as some identity can be one; most parameters are not looked up at all.
  std::vector<bool> identityLength;
  for (const std::string& identity : identities) {
    firstLine.emplace(identity, NoGroup);
    if (identity.size() >= identityLength.size()) identityLength.resize(identity.size() + 1);
    // identityLength[n] is true when some identity is n bytes long, so lines of other lengths skip
    // the hash lookup.
    identityLength[identity.size()] = true;
  }
  for (std::size_t i = 0; i < parameterBlock.size(); ++i) {
    const std::string& line = parameterBlock[i];
    if (line.size() >= identityLength.size() || !identityLength[line.size()]) continue;
    const auto found = firstLine.find(line);
    // Only the first matching line is kept, so a later line equal to an identity does not move
    // that group's start.
    if (found != firstLine.end() && found->second == NoGroup) found->second = i;
  }
  std::vector<std::size_t> starts;
  starts.reserve(identities.size());
  // Every identity was emplaced above, so find cannot fail. Example: identities {A, B} over block
  // {A, x, B, y, A} give starts {0, 2}.
  for (const std::string& identity : identities) starts.push_back(firstLine.find(identity)->second);
  return starts;
}

TSetupScript::TSetupScript(TScriptLists lists) : FLists(std::move(lists)) {
  // The counts are checked here too because the constructor accepts any TScriptLists, not only one
  // returned by ParsePayloadSections.
  const std::size_t count = FLists.FCommandNames.size();
  const std::pair<int, const TStringList*> perCommand[] = {
      {2, &FLists.FCommandIds}, {4, &FLists.FFlags}, {10, &FLists.FMediaFolders}, {20, &FLists.FLineMap}};
  for (const auto& [section, list] : perCommand)
    if (list->size() != count) throw ESetupError(ErrorSectionCount(section, list->size(), count));

  // A group runs from its identity to the start of the next group in the block (or the block's end).
  FGroupStart = IndexParameterGroups(FLists.FCommandIds, FLists.FParameterBlock);
  std::vector<std::size_t> starts;
  for (const std::size_t start : FGroupStart)
    if (start != NoGroup) starts.push_back(start);
  // Sorted starts let upper_bound find the next group. With starts 0 and 7 in a 9-line block, the
  // group at 0 ends at 7 and the group at 7 ends at 9; commands that share a start get the same
  // end.
  std::sort(starts.begin(), starts.end());
  FGroupEnd.assign(count, NoGroup);
  for (std::size_t i = 0; i < count; ++i) {
    if (FGroupStart[i] == NoGroup) continue;
    const auto next = std::upper_bound(starts.begin(), starts.end(), FGroupStart[i]);
    FGroupEnd[i] = next == starts.end() ? FLists.FParameterBlock.size() : *next;
  }

  std::unordered_map<std::string, std::string> headers;
  // Pairs are header text then index text, so the map is keyed by the index. emplace keeps the
  // first header of a repeated index, and the text must equal std::to_string exactly ("05" never
  // matches command 5).
  for (std::size_t i = 0; i + 1 < FLists.FCommandHeaders.size(); i += 2)
    headers.emplace(FLists.FCommandHeaders[i + 1], FLists.FCommandHeaders[i]);

  FCommands.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    TScriptCommand& command = FCommands[i];
    command.FIndex = static_cast<int>(i);
    command.FName = FLists.FCommandNames[i];
    command.FId = FindCommandId(command.FName);
    command.FIdentity = FLists.FCommandIds[i];
    // Only the exact flag "C" disables a command; any other text leaves it enabled.
    command.FDisabled = FLists.FFlags[i] == "C";
    command.FMediaFolder = FLists.FMediaFolders[i];
    const auto header = headers.find(std::to_string(i));
    if (header != headers.end()) command.FHeader = header->second;
    command.FSource = setup::SourceReference(FLists.FLineMap[i]);
  }
}

const TScriptCommand& TSetupScript::Command(int index) const {
  if (index < 0 || index >= CommandCount()) ThrowIndexError(index);
  return FCommands[static_cast<std::size_t>(index)];
}

bool TSetupScript::IsPluginCommand(const std::string& name) const {
  for (const std::string& plugin : FLists.FPluginCommands)
    if (plugin == name) return true;
  return false;
}

std::string TSetupScript::GetParameter(const std::string& identity, int k) const {
  return setup::GetParameter(FLists.FParameterBlock, identity, k);
}

std::string TSetupScript::GetParameter(int commandIndex, int k) const {
  // Command checks the index first, so an out-of-range index throws before FGroupStart is read.
  const std::size_t start = FGroupStart[static_cast<std::size_t>(Command(commandIndex).FIndex)];
  if (start == NoGroup) return std::string();
  // k = 0 is the identity line itself. k may reach past the group into the next one; only the
  // block's own bounds are checked.
  const long long position = static_cast<long long>(start) + k;
  if (position < 0 || position >= static_cast<long long>(FLists.FParameterBlock.size())) ThrowIndexError(position);
  return FLists.FParameterBlock[static_cast<std::size_t>(position)];
}

std::span<const std::string> TSetupScript::Parameters(int commandIndex) const {
  const std::size_t i = static_cast<std::size_t>(Command(commandIndex).FIndex);
  if (FGroupStart[i] == NoGroup) return {};
  return std::span<const std::string>(FLists.FParameterBlock).subspan(FGroupStart[i] + 1, FGroupEnd[i] - FGroupStart[i] - 1);
}

void TSetupScript::BuildLabelTable() {
  // Both containers are rebuilt together, so a second call starts from empty.
  FLabels.clear();
  FLabelIndex.clear();
  for (const TScriptCommand& command : FCommands) {
    if (command.FId != TCommandId::Label) continue;
    // Parameter 1 of a label command is its name; a label command without a group gets an empty
    // name.
    FLabels.push_back(UpperCase(GetParameter(command.FIndex, 1)));
    FLabels.push_back(std::to_string(command.FIndex));
    // emplace keeps the first command for a repeated name, while FLabels lists every one.
    FLabelIndex.emplace(FLabels[FLabels.size() - 2], command.FIndex);
  }
}

int TSetupScript::ResolveLabel(const std::string& name) const {
  // The upper-cased lookup matches the upper-cased names stored by BuildLabelTable; before
  // BuildLabelTable runs, every name is undefined.
  const auto found = FLabelIndex.find(UpperCase(name));
  if (found == FLabelIndex.end()) throw ESetupError("LABEL undefined: " + name);
  return found->second;
}

std::string TSetupScript::ExpandCompilerVariables(const std::string& text) const {
  return setup::ExpandCompilerVariables(FLists.FCompilerVariables, text);
}

std::string TSetupScript::CommandHeader(int commandIndex) const {
  // Unlike Command, an out-of-range index gives empty text instead of throwing, so
  // RequireCommandHeader reports it as a missing header.
  if (commandIndex < 0 || commandIndex >= CommandCount()) return std::string();
  return FCommands[static_cast<std::size_t>(commandIndex)].FHeader;
}

std::string TSetupScript::RequireCommandHeader(int commandIndex) const {
  std::string header = CommandHeader(commandIndex);
  if (header.empty()) throw ESetupError("Unable to obtain command headers. Please rebuild your project.");
  return header;
}

std::string TSetupScript::LocalizeParameter(const std::string& text, const std::string& key, int k) const {
  return setup::LocalizeParameter(FTranslations, FLists.FCompilerVariables, text, key, k);
}

TSourceReference TSetupScript::SourceReference(int commandIndex) const {
  return Command(commandIndex).FSource;
}

}  // namespace setup
