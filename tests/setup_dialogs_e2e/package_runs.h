#pragma once

// The example wizard package for end-to-end tests: built once per test into a fresh folder and
// started as a user would, in a private environment (temporary folder, home, registry store and
// program folders all below the test's folder).

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "setup/testing/program_run.h"
#include "setup/testing/temp_folder.h"

namespace setup::testing {

class TPackageRuns {
public:
  TPackageRuns();

  const std::string& Root() const { return FTemp.Path(); }
  // Copies the example project (examples/setup/wizard) into "<root><name>/"; returns that folder.
  std::string CopyExampleProject(const std::string& name = "project") const;
  // Builds a project into "<root>package/"; the run of scrivetsetup-build.
  TProgramRun Build(const std::string& projectFolder) const;
  std::string Package() const { return Root() + "package/wizard"; }

  // The environment of the test's runs, with `extra` entries added ("NAME" = value).
  std::vector<std::string> Environment(const std::map<std::string, std::string>& extra = {}) const;
  // Runs a program to its end in that environment.
  TProgramRun Run(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extra = {}) const;
  // Starts a program without waiting; its output goes to "<root>output.txt". 0 when it cannot.
  pid_t Start(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extra = {}) const;
  // Waits for a started program at most `seconds`; -2 (and the program killed) after that.
  int Wait(pid_t pid, int seconds) const;

private:
  TTempFolder FTemp;
};

}  // namespace setup::testing
