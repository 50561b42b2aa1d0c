/*
 * Checks the parsed script against the command schema and the project's plug-in list. Three passes
 * go over the enabled commands: names, then If and Wizard Loop nesting, then the parameter rules
 * of deferred commands. The first problem throws EAuthoringError with the script file and
 * one-based line. Because each pass covers the whole script, an unknown name late in the file is
 * reported before an earlier block problem. TChecker only holds references and lives for one
 * CheckScriptSource call.
 */
#include "tools/authoring/source_checks.h"

#include <algorithm>
#include <charconv>

#include "setup/script/command_schema.h"
#include "tools/authoring/authoring_error.h"

namespace setup::authoring {
namespace {

std::string NameOf(TCommandId id) { return CommandName(id); }

class TChecker {
public:
  TChecker(const std::vector<TSourceCommand>& commands, const TSetupProject& project,
           const std::string& scriptFile)
      : FCommands(commands), FProject(project), FScriptFile(scriptFile) {}

  void Run() {
    for (const TSourceCommand& command : FCommands)
      if (!command.FDisabled) CheckName(command);
    Blocks();
    for (const TSourceCommand& command : FCommands)
      if (!command.FDisabled) Parameters(command);
  }

private:
  // FLine counts from zero, messages from one.
  [[noreturn]] void Fail(const TSourceCommand& command, const std::string& problem) const {
    throw EAuthoringError(FScriptFile + ":" + std::to_string(command.FLine + 1) + ": " + problem);
  }

  // Exact, case-sensitive match, so "my plugin" does not pass for "My Plugin".
  bool IsPlugin(const std::string& name) const {
    return std::find(FProject.FPluginCommands.begin(), FProject.FPluginCommands.end(), name) !=
           FProject.FPluginCommands.end();
  }

  void CheckName(const TSourceCommand& command) const {
    if (FindCommandId(command.FName) != TCommandId::None || IsPlugin(command.FName)) return;
    std::string problem = "Unknown command \"" + command.FName + "\"";
    // The plug-in names go to the search too, so a near miss of a plug-in gets it suggested.
    const std::string nearest = NearestCommandName(command.FName, FProject.FPluginCommands);
    if (!nearest.empty()) problem += "; did you mean \"" + nearest + "\"?";
    Fail(command, problem);
  }

  // The blocks as the interpreter matches them: If ... Else If ... Else ... End, Wizard Loop ...
  // End.
  void Blocks() const {
    // One open block on the stack: its first command for the final message, whether it is a Wizard
    // Loop, and whether its If chain has reached Else.
    struct TOpen {
      const TSourceCommand* Command;
      bool Loop;
      bool SawElse;
    };
    std::vector<TOpen> open;
    for (const TSourceCommand& command : FCommands) {
      if (command.FDisabled) continue;
      const TCommandId id = FindCommandId(command.FName);
      // Only the innermost block counts, so an Else directly inside a Wizard Loop is refused even
      // when an If encloses the loop.
      const bool inIf = !open.empty() && !open.back().Loop;
      switch (id) {
        case TCommandId::If:
          open.push_back({&command, false, false});
          break;
        case TCommandId::WizardLoop:
          open.push_back({&command, true, false});
          break;
        case TCommandId::ElseIf:
        case TCommandId::Else:
          if (!inIf) Fail(command, NameOf(id) + " without " + NameOf(TCommandId::If));
          if (open.back().SawElse) Fail(command, NameOf(id) + " after " + NameOf(TCommandId::Else));
          // Marks only the innermost If, so a nested If keeps its own Else.
          if (id == TCommandId::Else) open.back().SawElse = true;
          break;
        case TCommandId::End:
          if (open.empty())
            Fail(command,
                 NameOf(id) + " without " + NameOf(TCommandId::If) + " or " + NameOf(TCommandId::WizardLoop));
          open.pop_back();
          break;
        case TCommandId::Label:
          if (!open.empty()) Fail(command, "LABEL statements cannot be nested inside loops/conditionals");
          break;
        default:
          break;
      }
    }
    if (!open.empty()) {
      const TOpen& last = open.back();
      Fail(*last.Command, NameOf(last.Loop ? TCommandId::WizardLoop : TCommandId::If) + " without " +
                              NameOf(TCommandId::End));
    }
  }

  // The deferred commands' parameters against their rules. Texts with references are known only
  // when the command runs.
  void Parameters(const TSourceCommand& command) const {
    const TCommandSchema* schema = FindCommandSchema(command.FName);
    if (schema == nullptr || !schema->Has(Deferred) || IsPlugin(command.FName)) return;
    if (schema->Has(ParametersComplete)) {
      // Trailing empty parameters are not counted, so "Create Folder | /opt/x | | " passes. The
      // position of the last non-empty one is compared with the highest rule index.
      int last = static_cast<int>(command.FParameters.size());
      while (last > 0 && command.FParameters[static_cast<std::size_t>(last - 1)].empty()) --last;
      int highest = 0;
      for (const TParamRule& rule : schema->Parameters) highest = std::max(highest, rule.Index);
      if (last > highest) Fail(command, command.FName + " has no parameter " + std::to_string(last));
    }
    for (const TParamRule& rule : schema->Parameters) {
      const std::size_t k = static_cast<std::size_t>(rule.Index);
      // Rule indexes count from one, and a parameter that was not written is checked as an empty
      // text.
      const std::string text = k <= command.FParameters.size() ? command.FParameters[k - 1] : std::string();
      if (text.find('$') != std::string::npos) continue;
      const std::string where = command.FName + ": parameter " + std::to_string(rule.Index);
      // A rule whose Minimum exceeds its Maximum has no number range.
      if (rule.Minimum <= rule.Maximum) {
        std::int32_t value = 0;
        // std::from_chars takes no "+", so one leading plus is stepped over. The whole text must
        // parse, so "2x", an empty text or a value beyond 32 bits fails.
        const char* first = text.data() + (text.rfind('+', 0) == 0 ? 1 : 0);
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(first, end, value);
        if (text.empty() || error != std::errc() || stop != end || value < rule.Minimum ||
            value > rule.Maximum)
          Fail(command, where + " must be a number from " + std::to_string(rule.Minimum) + " to " +
                            std::to_string(rule.Maximum) + ", not \"" + text + "\"");
      }
      if (rule.Choices != nullptr) {
        const std::string choices = rule.Choices;
        bool accepted = false;
        std::size_t from = 0;
        // Choices are separated by bars and must match whole, with the same case. "from <= size"
        // also tries the piece after a trailing bar, so a trailing empty choice matches an empty
        // text.
        while (!accepted && from <= choices.size()) {
          const std::size_t bar = std::min(choices.find('|', from), choices.size());
          accepted = choices.compare(from, bar - from, text) == 0;
          from = bar + 1;
        }
        if (!accepted) {
          std::string list = choices;
          std::replace(list.begin(), list.end(), '|', ' ');
          Fail(command, where + " must be one of " + list + ", not \"" + text + "\"");
        }
      }
    }
  }

  // References to the caller's objects, which must outlive the checker.
  const std::vector<TSourceCommand>& FCommands;
  const TSetupProject& FProject;
  const std::string& FScriptFile;
};

}  // namespace

void CheckScriptSource(const std::vector<TSourceCommand>& commands, const TSetupProject& project,
                       const std::string& scriptFile) {
  TChecker(commands, project, scriptFile).Run();
}

}  // namespace setup::authoring
