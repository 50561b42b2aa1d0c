/*
 * Compiles the parsed script commands and the project settings into the payload's lists, and
 * checks the result with the engine's script validation. CompileScript walks the commands once. It
 * gives each one a fresh identity, a padded parameter group, a media folder and a line-map entry,
 * plus a header for deferred commands that stays the same across builds so that a later patch can
 * find the installed actions. Explicit headers are collected before that walk so that generated
 * headers avoid them. ValidateCompiledScript relies on the lists keeping the commands' order, so a
 * failing index maps straight back to its source line.
 */
#include "tools/authoring/script_compiler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "setup/installer/file_hash.h"
#include "setup/runtime/variable_manager.h"
#include "setup/script/command_schema.h"
#include "setup/script/expression_evaluator.h"
#include "setup/script/script_validation.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/payload_writer.h"

namespace setup::authoring {

namespace {

constexpr const char* PredefinedComponent = "DRAV-PREDEF-COMPONENT";

// A command needs the default media folder when its schema has the NeedsData flag or the project
// lists it as a plug-in command; any other name needs none.
bool NeedsInstallationData(const std::string& name, const TSetupProject& project) {
  const TCommandSchema* schema = FindCommandSchema(name);
  if (schema != nullptr && schema->Has(NeedsData)) return true;
  return std::find(project.FPluginCommands.begin(), project.FPluginCommands.end(), name) !=
         project.FPluginCommands.end();
}

// True for the commands whose work the installer service carries out (they get a header).
bool IsDeferredCommand(const std::string& name) {
  const TCommandSchema* schema = FindCommandSchema(name);
  return schema != nullptr && schema->Has(Deferred);
}

// Writes upper-case hexadecimal without padding; nine bytes hold the eight digits of any 32-bit
// value plus the terminator.
std::string HexHeader(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof(text), "%X", value);
  return text;
}

// A header that every build of the product gives the same command (same name and parameters, the
// same number of equal commands before it), so that a patch built later finds the actions of the
// installed package: 7 hexadecimal digits from a digest of the command.
std::uint32_t StableHeaderValue(const std::string& productCode, const TSourceCommand& command, int occurrence) {
  // The product code keeps headers of different products apart, and the occurrence count separates
  // identical commands within one script.
  std::string text = productCode + "\n" + command.FName + "\n" + std::to_string(occurrence);
  for (const std::string& parameter : command.FParameters) text += "\n" + parameter;
  const std::string digest = installer::Sha256Hex(text);
  // The first eight digest digits give a 32-bit value; taking it modulo 0xF000000 and adding
  // 0x1000000 places it in 0x1000000..0xFFFFFFF, so HexHeader always yields exactly seven digits.
  return 0x1000000u + static_cast<std::uint32_t>(std::stoul(digest.substr(0, 8), nullptr, 16) % 0xF000000u);
}

}  // namespace

TScriptLists CompileScript(const TSetupProject& project, const std::vector<TSourceCommand>& commands,
                           const std::string& scriptPath, TFreshIdentity& identities) {
  TScriptLists lists;
  // Explicit headers are gathered before any header is generated, so a generated header never
  // takes one that the script names later; a duplicate throws with the one-based line of its
  // second use.
  std::set<std::string> usedHeaders;
  for (const TSourceCommand& command : commands) {
    if (command.FHeader.empty()) continue;
    if (!usedHeaders.insert(command.FHeader).second)
      throw EAuthoringError(scriptPath + ":" + std::to_string(command.FLine + 1) + ": The header " +
                            command.FHeader + " is used twice");
  }
  std::set<std::string> usedIds;
  std::map<std::string, int> occurrences;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const TSourceCommand& command = commands[i];
    std::string identity;
    // Draws again until the identity is unused within this script.
    do identity = identities.NewGuid();
    while (!usedIds.insert(identity).second);

    // Disabled commands keep their place and parameters but run as Comment, marked by flag "C".
    lists.FCommandNames.push_back(command.FDisabled ? CommandName(TCommandId::Comment) : command.FName);
    lists.FCommandIds.push_back(identity);
    lists.FFlags.push_back(command.FDisabled ? "C" : "");
    // Each parameter group starts with the command's identity and is padded with empty lines up to
    // MinimumParameters; three parameters, for example, give the identity, the three parameters
    // and seventeen empty lines. A command without parameters adds nothing.
    if (!command.FParameters.empty()) {
      lists.FParameterBlock.push_back(identity);
      lists.FParameterBlock.insert(lists.FParameterBlock.end(), command.FParameters.begin(), command.FParameters.end());
      for (std::size_t k = command.FParameters.size(); k < MinimumParameters; ++k) lists.FParameterBlock.emplace_back();
    }
    // An explicit media attribute wins even when it is empty; otherwise commands that need
    // installation data get the project's default media, and the rest an empty entry, so there is
    // one entry per command.
    lists.FMediaFolders.push_back(command.FMediaGiven ? command.FMediaFolder
                                  : NeedsInstallationData(command.FName, project) ? project.FDefaultMedia
                                                                                   : std::string());
    std::string header = command.FHeader;
    if (header.empty() && !command.FDisabled && IsDeferredCommand(command.FName)) {
      std::string key = command.FName;
      for (const std::string& parameter : command.FParameters) key += "\n" + parameter;
      // The key counts earlier enabled deferred commands with the same name and parameters that
      // got generated headers, so the second of two identical commands gets occurrence 1.
      std::uint32_t value = StableHeaderValue(project.FProductCode, command, occurrences[key]++);
      while (!usedHeaders.insert(header = HexHeader(value)).second) value = value == 0xFFFFFFFu ? 0x1000000u : value + 1;
    }
    if (!header.empty()) {
      // Headers are stored as pairs of header and zero-based command index; disabled commands
      // still count in that index.
      lists.FCommandHeaders.push_back(header);
      lists.FCommandHeaders.push_back(std::to_string(i));
    }
    // Line numbers here are zero-based, unlike the one-based lines in error messages.
    lists.FLineMap.push_back(scriptPath + "*" + std::to_string(command.FLine));
  }

  lists.FProductCode = project.FProductCode;
  lists.FTitle = project.FTitle;
  lists.FPluginCommands = project.FPluginCommands;
  lists.FPublisher = project.FPublisher;
  lists.FContact = project.FContact;
  lists.FHelpLink = project.FHelpLink;
  lists.FUpdateInfoLink = project.FUpdateInfoLink;
  lists.FComments = project.FComments;
  lists.FDisplayVersion = project.FVersion;
  for (const auto& [block, password] : project.FWebMedia) {
    lists.FWebMediaTable.push_back(block);
    lists.FWebMediaTable.push_back(StoredPassword(password));
  }
  lists.FCacheMode = project.FCacheMode;
  // The predefined component always comes first, with the project's size for it or "0", followed
  // by the other components in project order.
  std::string predefinedSize = "0";
  for (const auto& [name, size] : project.FComponents)
    if (name == PredefinedComponent) predefinedSize = size;
  lists.FComponentTable = {PredefinedComponent, predefinedSize};
  for (const auto& [name, size] : project.FComponents) {
    if (name == PredefinedComponent) continue;
    lists.FComponentTable.push_back(name);
    lists.FComponentTable.push_back(size);
  }
  // When the project gives no revision code, each build gets a new one.
  lists.FRevisionCode = project.FRevisionCode.empty() ? identities.NewGuid() : project.FRevisionCode;
  for (const TFileTableRow& row : project.FFiles) {
    lists.FFileTable.push_back(row.FRoot);
    lists.FFileTable.push_back(row.FPath);
    lists.FFileTable.push_back(row.FFolder);
  }
  lists.FOfferLanguageChoice = project.FOfferLanguageChoice;
  lists.FDefaultLanguage = project.FDefaultLanguage;
  for (const auto& [name, value] : project.FCompilerVariables) {
    lists.FCompilerVariables.push_back(name);
    lists.FCompilerVariables.push_back(value);
  }
  lists.FCodePage = project.FCodePage;
  return lists;
}

void ValidateCompiledScript(const TScriptLists& lists, const std::vector<TSourceCommand>& commands,
                            const std::string& scriptFile) {
  TVariableManager variables(false);
  TStringList labels;
  const TValidationResult result =
      ValidateScript(lists.FCommandNames, lists.FCommandIds, lists.FFlags, lists.FParameterBlock, variables, labels,
                     CheckExpressionSyntax);
  if (result.Ok()) return;
  // FIndex is a command index, and the lists keep the commands' order, so it maps directly to the
  // source command; other failures, such as unbalanced blocks, are reported without a line.
  if (result.FIndex >= 0 && static_cast<std::size_t>(result.FIndex) < commands.size())
    throw EAuthoringError(scriptFile + ":" + std::to_string(commands[static_cast<std::size_t>(result.FIndex)].FLine + 1) +
                          ": " + result.FMessage);
  throw EAuthoringError(scriptFile + ": " + result.FMessage);
}

}  // namespace setup::authoring
