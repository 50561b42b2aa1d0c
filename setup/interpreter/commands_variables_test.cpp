/*
 * Exercises the variable and text commands in two ways: by running lists of command specs through
 * an interpreter harness and reading the variables back, and by calling ExtractPathPart and
 * ReplaceText directly. Commands in one run execute in list order, so a later command sees what an
 * earlier one stored. Most cases build a fresh harness so that no variable, cancel flag or
 * generator state carries over from one case to the next.
 */
#include "setup/interpreter/commands_variables.h"

#include <gtest/gtest.h>


#include "setup/interpreter/test_support.h"
#include "setup/testing/file_helpers.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

// Builds a Set Variable spec whose two parameters are the target name and the value.
TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}

TEST(SetVariable, PersistenceMarkerAddsTheNameOnce) {
  TInterpreterHarness harness;
  // The text after "$DRAV$DRAV$" in a name is a truth flag: TRUE adds the bare name to the
  // persistent list, FALSE does not. Setting INSTALLDIR twice updates the value but must not add a
  // second list entry. A name written as a reference, "$REF$", stores into REF.
  harness.Run({Set("INSTALLDIR$DRAV$DRAV$TRUE", "/opt/a/"), Set("INSTALLDIR$DRAV$DRAV$TRUE", "/opt/b/"),
               Set("OTHER$DRAV$DRAV$FALSE", "x"), Set("$REF$", "y")});
  EXPECT_EQ(harness.Var("INSTALLDIR"), "/opt/b/");
  EXPECT_EQ(harness.Var("OTHER"), "x");
  EXPECT_EQ(harness.Var("REF"), "y");
  EXPECT_EQ(harness.Cache.PersistentNameList, std::vector<std::string>{"INSTALLDIR"});
}

TEST(SetVariable, AbortAndTimeOutHaveSideEffects) {
  TInterpreterHarness harness;
  // The name is given in lower case and still triggers the cancel side effect, so this special
  // name matches regardless of case.
  harness.Run({Set("abort", "TRUE"), Set("AFTER", "$ABORT$")});
  EXPECT_EQ(harness.Var("DRAV_IsCancelled"), "TRUE");
  // The interpreter mirrors the cancel request into ABORT before the next command.
  EXPECT_EQ(harness.Var("AFTER"), "TRUE");

  const struct {
    const char* Value;
    int TimeOut;
  } timeOuts[] = {{"25", 25}, {"abc", 10}, {"", 10}, {"-3", -3}};
  for (const auto& c : timeOuts) {
    TInterpreterHarness run;
    // The callback reads EngineTimeout from the interpreter context, after both Set Variable
    // commands have run.
    run.RunHandlers({Set("DRAV_TIMEOUT", "99"), Set("drav_timeout", c.Value)}, [&](TInterpreterContext& context) {
      EXPECT_EQ(context.EngineTimeout, c.TimeOut) << c.Value;
    });
    // The variable keeps the raw text even when it is not a number, and the lower-case name wrote
    // to DRAV_TIMEOUT.
    EXPECT_EQ(run.Var("DRAV_TIMEOUT"), c.Value);
  }
}

TEST(SetVariable, SilentRunKeepsCommandLineValues) {
  for (const bool silent : {true, false}) {
    TInterpreterHarness harness;
    harness.State.Silent = silent;
    // CommandLineVariables is a flat list of name and value pairs. In a silent run the
    // command-line TITLE wins over the script's Set Variable; otherwise the script's value
    // replaces it.
    harness.State.CommandLineVariables = {"TITLE", "Custom", "SILENT", silent ? "TRUE" : "FALSE"};
    harness.Run({Set("TITLE", "Scripted"), Set("SEEN", "$TITLE$")});
    EXPECT_EQ(harness.Var("SEEN"), silent ? "Custom" : "Scripted") << silent;
  }
}

TEST(SetVariable, ValueIsTranslatedWhileALanguageIsActive) {
  TInterpreterHarness harness;
  // Creating these support files is what gives the run an active language. The test only relies on
  // the original and English lines pairing "Hello $WHO$" with "Hallo $WHO$".
  harness.Temp.Write("support/setup.mtx", "x\r\n");
  harness.Temp.Write("support/translations.Map", "{00000000-0000-0000-0000-000000000000}\r\n");
  harness.Temp.Write("support/translations.Original", "Hello $WHO$\r\n");
  harness.Temp.Write("support/translations.English", "Hallo $WHO$\r\n");
  harness.Run({Set("GREETING", "Hello $WHO$"), Set("WHO", "you"), Set("FINAL", "$GREETING$")});
  EXPECT_EQ(harness.Var("LANGUAGE"), "English");
  // The stored value is the translation with "$WHO$" still literal: the translation is looked up
  // on the unexpanded text and the reference is left for later expansion.
  EXPECT_EQ(harness.Var("GREETING"), "Hallo $WHO$");
}

TEST(LocalizationVariable, TranslatesByTheVariableKey) {
  TInterpreterHarness harness;
  harness.Temp.Write("support/setup.mtx", "x\r\n");
  // The map line keys the translation by the variable name. The stored result shows "$TITLE$"
  // expanded to the harness's Demo, so this command expands after translating, unlike Set Variable
  // above.
  harness.Temp.Write("support/translations.Map", "XLATEKEY$CAPTION$XLATEKEY\r\n");
  harness.Temp.Write("support/translations.Original", "Setup\r\n");
  harness.Temp.Write("support/translations.English", "Installation of $TITLE$\r\n");
  harness.Run({{"Localization Variable", {"CAPTION", "Setup"}}});
  EXPECT_EQ(harness.Var("CAPTION"), "Installation of Demo");
}

// One Mathematics case: both operand texts, the operation code as text, and the expected result
// text, where empty means the computation failed.
struct TMathCase {
  const char* A;
  const char* B;
  const char* Code;
  const char* Result;
};

TEST(Mathematics, EveryOperationCode) {
  // Worked results: -7 / 2 truncates to -3, and -7 % 2 keeps the dividend's sign, giving -1. The
  // bit operations give 12&10=8, 12|10=14, 12^10=6 and 3<<4=48. Code 9 on -1 and 60 gives 15, a
  // logical right shift of 64 bits. The maximum 64-bit value plus 1 wraps to the minimum, and
  // 5000000000 shows the operands are not limited to 32 bits. Division by zero, a non-number, an
  // empty operand where one is needed, code 16 and "z" all yield empty.
  const TMathCase cases[] = {
      {"7", "5", "0", "12"},
      {"7", "10", "1", "-3"},
      {"-4", "6", "2", "-24"},
      {"-7", "2", "3", "-3"},
      {"-7", "2", "4", "-1"},
      {"12", "10", "5", "8"},
      {"12", "10", "6", "14"},
      {"12", "10", "7", "6"},
      {"3", "4", "8", "48"},
      {"-1", "60", "9", "15"},
      {"0", "", "10", "-1"},
      {"A", "", "11", "65"},
      {"321", "", "12", "A"},
      {"9223372036854775807", "1", "0", "-9223372036854775808"},
      {"5000000000", "2", "3", "2500000000"},
      {"7", "0", "3", ""},
      {"7", "0", "4", ""},
      {"x", "1", "0", ""},
      {"1", "", "0", ""},
      {"", "", "11", ""},
      {"1", "1", "16", ""},
      {"1", "1", "z", ""},
  };
  for (const TMathCase& test : cases) {
    TInterpreterHarness harness;
    // R is preset to "before", so an empty expected result proves that a failed computation clears
    // the variable instead of leaving its old value.
    harness.Run({Set("R", "before"), {"Mathematics", {test.A, test.B, test.Code, "R"}}});
    EXPECT_EQ(harness.Var("R"), test.Result)
        << test.A << " " << test.Code << " " << test.B;
  }
}

// Seeding with a = 1103515245, c = 12345 and x = 1, the next value is t = 1103527590, x becomes
// 564 and the result with A = 100 is 90. Seeding a = 1, c = 0 then shows x: t = x = 564.
TEST(Mathematics, GeneratorSequence) {
  TInterpreterHarness harness;
  harness.Run({{"Mathematics", {"1103515245", "12345", "13", "SEEDED"}},
               {"Mathematics", {"1", "", "14", "X"}},
               {"Mathematics", {"100", "", "15", "FIRST"}},
               {"Mathematics", {"2000000000", "", "13", "RESEEDED"}},
               {"Mathematics", {"1", "0", "13", "IDENTITY"}},
               {"Mathematics", {"1000000", "", "15", "NEXTX"}}});
  EXPECT_EQ(harness.Var("SEEDED"), "1103527590");
  EXPECT_EQ(harness.Var("X"), "1");
  // Both draws match the result being the next value modulo A: 1103527590 leaves 90 after division
  // by 100.
  EXPECT_EQ(harness.Var("FIRST"), "90");
  EXPECT_EQ(harness.Var("RESEEDED"), "");  // B is missing: no number, nothing seeded
  EXPECT_EQ(harness.Var("IDENTITY"), "1");
  EXPECT_EQ(harness.Var("NEXTX"), "564");
}

TEST(Mathematics, ResultVariableIsDefinedEvenWhenTheComputationFails) {
  TInterpreterHarness harness;
  // The result name is given as a reference. The failed division must still define QUOTIENT as
  // empty, and the script must go on to the next command.
  harness.Run({{"Mathematics", {"1", "0", "3", "$QUOTIENT$"}}, Set("AFTER", "ran")});
  EXPECT_TRUE(harness.Variables.Exists("QUOTIENT"));
  EXPECT_EQ(harness.Var("QUOTIENT"), "");
  EXPECT_EQ(harness.Var("AFTER"), "ran");
}

struct TParseCase {
  const char* Text;
  const char* Pattern;
  const char* Mode;
  const char* Trim;
  const char* IgnoreCase;
  const char* Left;
  const char* Right;
};

TEST(ParseString, Modes) {
  // Mode 0 splits at the first match and mode 1 at the last; with no match, mode 1 puts the whole
  // text on the right and mode 0 on the left. Trim removes the spaces around the pieces, and
  // ignoring case lets "and" match "AND". In mode 2 the pattern counts leading characters for the
  // left piece (9 exceeds the length, so all of it goes left). In mode 3 it counts trailing
  // characters for the right piece, and 0 leaves both pieces empty.
  const TParseCase cases[] = {
      {"key=value", "=", "0", "FALSE", "FALSE", "key", "value"},
      {"key=value", "x", "1", "FALSE", "FALSE", "", "key=value"},
      {"key=value", "x", "0", "FALSE", "FALSE", "key=value", ""},
      {"a.b.c", ".", "1", "FALSE", "FALSE", "a.b", "c"},
      {"Name AND Other", "and", "0", "TRUE", "TRUE", "Name", "Other"},
      {"Name AND Other", "and", "0", "FALSE", "FALSE", "Name AND Other", ""},
      {"abcdef", "2", "2", "FALSE", "FALSE", "ab", "cdef"},
      {"abcdef", "0", "2", "FALSE", "FALSE", "", "abcdef"},
      {"abcdef", "9", "2", "FALSE", "FALSE", "abcdef", ""},
      {"abcdef", "2", "3", "FALSE", "FALSE", "abcd", "ef"},
      {"abcdef", "0", "3", "FALSE", "FALSE", "", ""},
      {"C:\\\\Dir\\\\File", "\\", "1", "FALSE", "FALSE", "C:\\Dir", "File"},
  };
  for (const TParseCase& test : cases) {
    TInterpreterHarness harness;
    harness.Run({{"Parse String",
                  {test.Text, test.Pattern, "LEFT", "RIGHT", test.Mode, test.Trim, test.IgnoreCase}}});
    EXPECT_EQ(harness.Var("LEFT"), test.Left) << test.Text << " mode " << test.Mode;
    EXPECT_EQ(harness.Var("RIGHT"), test.Right) << test.Text << " mode " << test.Mode;
  }
}

TEST(ExtractPath, Modes) {
  const struct {
    const char* Path;
    int Mode;
    const char* Result;
  } cases[] = {
      {"/opt/demo/bin/tool.tar.gz", 0, "tool.tar.gz"},
      {"/opt/demo/bin/tool.tar.gz", 1, "tool.tar"},
      {"/opt/demo/bin/tool.tar.gz", 2, "gz"},
      {"/opt/demo/bin/tool.tar.gz", 3, "/opt/demo/bin/"},
      {"/opt/demo/bin/tool.tar.gz", 4, "/opt/demo/"},
      {"/opt/demo/bin/tool.tar.gz", 5, "/"},
      {"C:\\Programs\\Maker\\app.exe", 3, "C:\\Programs\\Maker\\"},
      {"C:\\Programs\\Maker\\app.exe", 4, "C:\\Programs\\"},
      {"C:\\Programs\\Maker\\app.exe", 5, "C:\\"},
      {"\\\\server\\share\\dir\\file.txt", 5, "\\\\server\\share\\"},
      {"//server/share/dir/file.txt", 5, "//server/share/"},
      {"relative/file", 5, ""},
      {"noextension", 2, ""},
      {"/opt/demo/file", 7, "/opt/demo/file"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ExtractPathPart(test.Path, test.Mode), test.Result) << test.Path << " mode " << test.Mode;
  }
  TInterpreterHarness harness;
  // P holds two and then four backslashes. Extract Path given "$P$" writes back into P, and mode 6
  // leaves one backslash at each separator.
  harness.Run({Set("P", "C:\\\\Dir\\\\\\\\file.txt"), {"Extract Path", {"$P$", "6"}}});
  EXPECT_EQ(harness.Var("P"), "C:\\Dir\\file.txt");
}

TEST(ReplaceString, FirstOrAllWithOrWithoutCase) {
  // Case-sensitive replace-all skips the "A". Ignoring case replaces all three, and replacing only
  // the first occurrence of "A" changes just the middle letter.
  EXPECT_EQ(ReplaceText("a-A-a", "a", "x", false, true), "x-A-x");
  EXPECT_EQ(ReplaceText("a-A-a", "a", "x", true, true), "x-x-x");
  EXPECT_EQ(ReplaceText("a-A-a", "A", "x", false, false), "a-x-a");
  EXPECT_EQ(ReplaceText("abc", "", "x", false, true), "abc");

  TInterpreterHarness harness;
  // The search text is expanded too, so "$NEWLINE$two" matches the line break in T, and T itself
  // receives the result. The remaining break shows $NEWLINE$ expands to CR LF.
  harness.Run({Set("T", "one$NEWLINE$two$NEWLINE$three"),
               {"Replace String", {"$T$", "$NEWLINE$two", " and two", "FALSE", "TRUE"}},
               // Truth parameters are read as stored: a reference is not "TRUE".
               Set("ALL", "TRUE"), Set("U", "a-a-a"),
               {"Replace String", {"U", "a", "b", "FALSE", "$ALL$"}}});
  EXPECT_EQ(harness.Var("T"), "one and two\r\nthree");
  EXPECT_EQ(harness.Var("U"), "b-a-a");
}

TEST(ConvertCaseAndPath, ReplaceTheValue) {
  TInterpreterHarness harness;
  // Convert Case TRUE gives upper case and FALSE lower case, whether the name is plain or a
  // reference. Convert Path with TRUE turns the backslash into "/" and collapses the doubled
  // slash.
  harness.Run({Set("A", "Mixed Case"), Set("B", "Mixed Case"), Set("C", "/opt//demo\\bin/"),
               {"Convert Case", {"A", "TRUE"}},
               {"Convert Case", {"$B$", "FALSE"}},
               {"Convert Path", {"C", "TRUE"}}});
  EXPECT_EQ(harness.Var("A"), "MIXED CASE");
  EXPECT_EQ(harness.Var("B"), "mixed case");
  EXPECT_EQ(harness.Var("C"), "/opt/demo/bin/");
}

TEST(GetEnvironment, NameOrWholeEnvironment) {
  TInterpreterHarness harness;
  harness.Environment.SetVariable("SCRIVET_TEST_ENV", "value 1");
  harness.Environment.Unset("SCRIVET_TEST_MISSING");
  harness.Run({{"Get Environment", {"SCRIVET_TEST_ENV", "E1"}},
               {"Get Environment", {"SCRIVET_TEST_MISSING", "E2"}},
               {"Get Environment", {"", "E3"}}});
  EXPECT_EQ(harness.Var("E1"), "value 1");
  // A variable missing from the environment is returned as its name wrapped in percent signs, not
  // as empty text.
  EXPECT_EQ(harness.Var("E2"), "%SCRIVET_TEST_MISSING%");
  // An empty name returns the whole environment, which holds one "NAME=value" entry for each
  // variable.
  EXPECT_NE(harness.Var("E3").find("SCRIVET_TEST_ENV=value 1"), std::string::npos);
}

TEST(GetTemporaryFile, CreatesAnEmptyFileInTempDir) {
  TInterpreterHarness harness;
  harness.Run({{"Get Temporary File", {"F1"}}, {"Get Temporary File", {"F2"}}});
  const std::string first = harness.Var("F1");
  // rfind with position 0 is a starts-with test: the file must lie directly in the harness's temp
  // folder under a "wdm" prefix.
  EXPECT_EQ(first.rfind(harness.Temp.Path() + "wdm", 0), 0u) << first;
  EXPECT_TRUE(testing::FileExists(first));
  EXPECT_EQ(testing::ReadBytes(first), "");
  EXPECT_NE(first, harness.Var("F2"));
}

TEST(EvaluateExpression, StoresTheAnswer) {
  TInterpreterHarness harness;
  // "10" > "9" holds, and "10" < "9" is FALSE, which a plain text comparison would get the other
  // way round. Both operands are therefore compared as numbers here.
  harness.Run({Set("A", "10"), Set("B", "say hi"),
               {"Evaluate Expression", {"$A$ > \"9\" and ($B$ = \"say hi\")", "R1"}},
               {"Evaluate Expression", {"$A$ < \"9\"", "R2"}}});
  EXPECT_EQ(harness.Var("R1"), "TRUE");
  EXPECT_EQ(harness.Var("R2"), "FALSE");
}

}  // namespace
}  // namespace setup
