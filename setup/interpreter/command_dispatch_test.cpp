#include "setup/interpreter/command_handlers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/test_support.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}

// A command of the schema that this version does not carry out ends the script with a run-time
// error naming it, instead of passing as if it had done its work.
TEST(CommandDispatch, CommandWithoutHandlerIsARuntimeError) {
  for (const char* name : {"Run Program", "Web Media Block", "Define Component"}) {
    TInterpreterHarness harness;
    harness.Run({Set("BEFORE", "ran"), {name, {"a", "b", "/opt/x"}}, Set("AFTER", "ran")});
    EXPECT_EQ(harness.Var("BEFORE"), "ran") << name;
    EXPECT_EQ(harness.Var("AFTER"), "") << name;
    EXPECT_NE(harness.Output().find("Source File: Demo\nLine Number: 11\n\n" + std::string(name) +
                                    " is not available in this version of ScrivetSetup.\n"),
              std::string::npos)
        << harness.Output();
  }
}

TEST(CommandDispatch, NotesLabelsAndUnknownNamesDoNothing) {
  TInterpreterHarness harness;
  harness.Run({{"Comment", {"a note"}},
               {"Code Folding Region", {"start"}},
               {"Label", {"Here"}},
               {"Frobnicate", {"x"}},
               {"set variable", {"A", "1"}},
               {"Ignore", {}},
               Set("B", "2")});
  EXPECT_EQ(harness.Var("A"), "");
  EXPECT_EQ(harness.Var("B"), "2");
  EXPECT_EQ(harness.Output(), "");
}

// Names in the script's plug-in list go to the plug-in runner before the built-in commands, also
// when a built-in command has the same name.
TEST(CommandDispatch, PluginNamesAreLookedForFirst) {
  TInterpreterHarness harness;
  TScriptLists lists = testing::BuildScriptLists(
      {{"MyPlugin", {"params", "lib.so"}}, {"Apply Changes", {"", "R"}}, Set("AFTER", "ran")});
  lists.FPluginCommands = {"MyPlugin", "Apply Changes"};
  std::vector<std::string> calls;
  harness.RunPlugin = [&](TCommandCall& call) { calls.push_back(call.Name() + ": " + call.Text(1)); };
  harness.RunLists(lists);
  EXPECT_EQ(calls, (std::vector<std::string>{"MyPlugin: params", "Apply Changes: "}));
  EXPECT_EQ(harness.Var("AFTER"), "ran");
}

TEST(CommandDispatch, HandlersAreRegisteredOnce) {
  TCommandHandlers handlers;
  const TCommandHandler handler = [](TCommandCall&) {};
  EXPECT_EQ(handlers.Find(TCommandId::WriteRegistry), nullptr);
  handlers.Register(TCommandId::WriteRegistry, handler);
  EXPECT_EQ(handlers.Find(TCommandId::WriteRegistry), handler);
  EXPECT_THROW(handlers.Register(TCommandId::WriteRegistry, handler), std::logic_error);
  EXPECT_EQ(handlers.Find(TCommandId::None), nullptr);
  // The block boundaries belong to the interpreter core, not to the handlers.
  for (const TCommandId id :
       {TCommandId::If, TCommandId::ElseIf, TCommandId::Else, TCommandId::End, TCommandId::WizardLoop})
    EXPECT_EQ(BuiltInHandlers().Find(id), nullptr) << CommandName(id);
}

TEST(CommandCall, PathForms) {
  EXPECT_EQ(ReduceDoubledBackslashes("C:\\Dir\\\\Sub"), "C:\\Dir\\Sub");
  EXPECT_EQ(ReduceDoubledBackslashes("\\\\server\\share"), "\\\\server\\share");
  EXPECT_EQ(ReduceDoubledBackslashes("\\\\\\\\server"), "\\\\server");
  EXPECT_EQ(UpperText("Mixed-ä"), "MIXED-ä");
}

}  // namespace
}  // namespace setup
