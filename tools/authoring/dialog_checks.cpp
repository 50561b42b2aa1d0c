/*
 * Checks the files of each enabled Display Dialog against the system environment, each dialog name
 * once, and turns the engine's issues into build messages: the first error throws EAuthoringError
 * and ends the check, and warnings are collected and returned.
 */
#include "tools/authoring/dialog_checks.h"

#include <set>

#include "setup/dialogs/dialog_check.h"
#include "setup/dialogs/environment_dialog_files.h"
#include "setup/platform/environment.h"
#include "tools/authoring/authoring_error.h"

namespace setup::authoring {

std::vector<std::string> CheckDialogs(const std::vector<TSourceCommand>& commands, const TSetupProject& project,
                                      const std::string& scriptFile) {
  std::vector<std::string> warnings;
  const std::unique_ptr<IEnvironment> environment = CreateSystemEnvironment();
  TEnvironmentDialogFiles files(*environment);
  std::string support = project.Resolve(project.FSupportFolder);
  if (support.back() != '/') support += '/';
  // shown is the support folder as written in the project, with "./" dropped, so a message reads
  // "Welcome.dfm:12" rather than "./Welcome.dfm:12".
  std::string shown = project.FSupportFolder;
  if (!shown.empty() && shown.back() != '/') shown += '/';
  if (shown == "./") shown.clear();
  std::set<std::string> checked;
  for (const TSourceCommand& command : commands) {
    if (command.FDisabled || command.FName != "Display Dialog" || command.FParameters.empty()) continue;
    const std::string name = command.FParameters[0];
    if (name.empty() || !checked.insert(name).second) continue;
    // FLine counts from 0; messages give lines counted from 1.
    const std::string where = scriptFile + ":" + std::to_string(command.FLine + 1) + ": ";
    for (const TDialogIssue& issue : CheckDialog(files, support, name, project.FCodePage)) {
      const std::string text = issue.File.empty() ? where + issue.Message : shown + issue.Text();
      if (issue.Error) throw EAuthoringError(text);
      warnings.push_back(text);
    }
  }
  return warnings;
}

}  // namespace setup::authoring
