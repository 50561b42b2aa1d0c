/*
 * Tests the variable store and its text helpers: names that ignore letter case, $NAME$ expansion
 * with its rules for missing names and cycles, path reduction, the command-line override, save and
 * restore, the progress channel and concurrent use. The fixture binds the store to a TSetupState,
 * so tests can switch Silent and the command-line variables. Expansion is also compared with
 * ReferenceExpand on random stores and texts. That function replaces references in place; the
 * store's frame-based expansion must give the same text for every input.
 */
#include "setup/runtime/variable_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "setup/runtime/comma_text.h"
#include "setup/runtime/setup_state.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

class VariableManagerTest : public ::testing::Test {
protected:
  TSetupState FState;
  // Declared after FState, so the state is built first and destroyed last, outliving the store as
  // its constructor requires.
  TVariableManager FStore{true, &FState};
};

TEST_F(VariableManagerTest, NamesIgnoreLetterCaseAndEmptyDiffersFromMissing) {
  FStore.SetValue("TITLE", "Scrivet");
  // The case-folding hash and equality find the "TITLE" entry, so only the value changes and the
  // key keeps its first spelling.
  FStore.SetValue("title", "Other");
  EXPECT_EQ(FStore.GetValue("Title"), "Other");
  EXPECT_EQ(FStore.Count(), 1u);
  EXPECT_EQ(FStore.Names(), std::vector<std::string>{"TITLE"});  // the name as first written

  FStore.SetValue("EMPTY", "");
  EXPECT_TRUE(FStore.Exists("empty"));
  EXPECT_FALSE(FStore.Exists("MISSING"));
  // GetValue gives the same empty text for a missing and an empty variable; only Exists tells them
  // apart.
  EXPECT_EQ(FStore.GetValue("MISSING"), "");
  EXPECT_EQ(FStore.GetValue(""), "");

  EXPECT_TRUE(FStore.Delete("Empty"));
  EXPECT_FALSE(FStore.Delete("Empty"));
  EXPECT_FALSE(FStore.Exists("EMPTY"));

  std::vector<std::string> list{"stale"};
  // ListAll clears `list` first, so "stale" is gone, and returns the line count: two per variable.
  EXPECT_EQ(FStore.ListAll(list), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"TITLE", "Other"}));
  FStore.Clear();
  EXPECT_EQ(FStore.Count(), 0u);
}

TEST_F(VariableManagerTest, ExpandTable) {
  FStore.SetValue("TITLE", "Scrivet");
  FStore.SetValue("VERSION", "2.1");
  FStore.SetValue("FULL", "$TITLE$ $VERSION$");
  FStore.SetValue("EMPTY", "");
  FStore.SetValue("Y", "why");
  FStore.SetValue("DOLLAR", "$");
  FStore.SetValue("HALF", "$TIT");
  // Worked cases: in "$X$Y$" X is missing, so "$X" is copied and the scan resumes at the second
  // "$", which pairs with the third to give $Y$. Quoted, "$DOLLAR$TITLE$" inserts "\"$\"". Its "$"
  // then pairs with the one after TITLE, so the name read is "\"TITLE", which is missing and
  // stays.
  struct TCase {
    std::string Text, Expanded, Quoted;
  } cases[] = {
      {"Installing $TITLE$", "Installing Scrivet", "Installing \"Scrivet\""},
      {"no references", "no references", "no references"},
      {"$title$", "Scrivet", "\"Scrivet\""},
      {"$MISSING$ stays", "$MISSING$ stays", "$MISSING$ stays"},
      {"a lone $ stays", "a lone $ stays", "a lone $ stays"},
      {"two $$ stay", "two $$ stay", "two $$ stay"},
      {"$FULL$!", "Scrivet 2.1!", "\"\"Scrivet\" \"2.1\"\"!"},  // values inside values
      {"[$EMPTY$]", "[]", "[\"\"]"},
      // A missing name's closing "$" opens the next reference.
      {"$X$Y$", "$Xwhy", "$X\"why\""},
      {"$X$TITLE$", "$XScrivet", "$X\"Scrivet\""},
      {"$TITLE$$VERSION$", "Scrivet2.1", "\"Scrivet\"\"2.1\""},
      // An inserted "$" takes part in the scan that follows.
      {"$DOLLAR$TITLE$", "Scrivet", "\"$\"TITLE$"},
      {"$HALF$LE$", "Scrivet", "\"$TIT\"LE$"},
      {"$", "$", "$"},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FStore.Expand(c.Text), c.Expanded) << c.Text;
    EXPECT_EQ(FStore.ExpandQuoted(c.Text), c.Quoted) << c.Text;
  }
}

TEST_F(VariableManagerTest, CyclesAreCutAndTheRestExpands) {
  FStore.SetValue("SELF", "x$SELF$z");
  FStore.SetValue("A", "<$B$>");
  FStore.SetValue("B", "[$A$|$C$]");
  FStore.SetValue("C", "c");
  FStore.SetValue("OPEN", "$OPEN");
  FStore.SetValue("TWICE", "$C$$C$");
  // Worked case "$A$": "<$B$>" is inserted for A, then "[$A$|$C$]" for B. The inner $A$ begins
  // inside the value inserted for A, so it stays, while $C$ gives "c". In "$TWICE$" the first "c"
  // is scanned through and dropped before the second $C$ is read, so no cycle is found.
  struct TCase {
    std::string Text, Expanded;
  } cases[] = {
      {"$SELF$", "x$SELF$z"},
      {"- $SELF$ - $C$", "- x$SELF$z - c"},
      {"$A$", "<[$A$|c]>"},
      {"$B$", "[<$B$>|c]"},
      {"$SELF$$SELF$", "x$SELF$zx$SELF$z"},  // the second reference is outside the first value
      {"$OPEN$$$", "$OPEN$$"},                // a reference running past a value's end
      {"$TWICE$", "cc"},                      // repeating a name side by side is no cycle
  };
  // "$OPEN$$$": the "$OPEN" value closes on the input's next "$", giving the name OPEN inside its
  // own value. That cycle leaves "$OPEN", and the two remaining "$" stay as an empty and a lone
  // reference.
  for (const TCase& c : cases) EXPECT_EQ(FStore.Expand(c.Text), c.Expanded) << c.Text;
}

// The expansion as it was first written: replacing each reference inside the growing result.
// Slow (each replacement moves the rest of the text) but plain; the store's expansion must give
// the same text for every input.
std::string ReferenceExpand(const std::map<std::string, std::string>& values, const std::string& text, bool quoted) {
  auto upper = [](std::string name) {
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
  };
  std::string result = text;
  struct TRegion {
    std::size_t End;
    std::string Name;
  };
  // Each region marks the end of an inserted value and the name it was inserted for; a reference
  // found before a region's end lies inside that value.
  std::vector<TRegion> regions;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = result.find('$', position);
    if (open == std::string::npos) break;
    while (!regions.empty() && regions.back().End <= open) regions.pop_back();
    const std::size_t close = result.find('$', open + 1);
    if (close == std::string::npos) break;
    const std::string name = result.substr(open + 1, close - open - 1);
    bool cycle = false;
    for (const TRegion& region : regions)
      if (upper(region.Name) == upper(name)) cycle = true;
    // The keys of `values` are the upper-case names the random test uses, so upper(name) finds a
    // name in any spelling.
    const auto found = cycle || name.empty() ? values.end() : values.find(upper(name));
    if (found == values.end()) {
      // A missing name or a cycle resumes the scan at its closing "$", which may open the next
      // reference.
      position = close;
      continue;
    }
    const std::string value = quoted ? '"' + found->second + '"' : found->second;
    const std::size_t replacedEnd = close + 1;
    result.replace(open, replacedEnd - open, value);
    const std::size_t insertedEnd = open + value.size();
    for (TRegion& region : regions)
      region.End = region.End >= replacedEnd ? region.End - replacedEnd + insertedEnd : insertedEnd;
    regions.push_back({insertedEnd, name});
    // Scanning resumes at the start of the inserted value, so its own references expand next.
    position = open;
  }
  return result;
}

TEST_F(VariableManagerTest, ExpansionMatchesTheReferenceOnRandomTexts) {
  std::mt19937 random(20260314);
  // Four "$" in ten characters make references frequent. The letters can spell every name used
  // below in either case.
  const std::string letters = "$$$$aAbBx ";
  auto text = [&](std::size_t longest) {
    std::string result(random() % (longest + 1), ' ');
    for (char& c : result) c = letters[random() % letters.size()];
    return result;
  };
  for (int store = 0; store < 200; ++store) {
    FStore.Clear();
    std::map<std::string, std::string> values;
    for (const char* name : {"A", "B", "AB", "X", "BA"}) {
      // About a quarter of the names are left out, so references to missing names occur too.
      if (random() % 4 == 0) continue;
      const std::string value = text(8);
      std::string stored = name;
      if (random() % 2 == 0)
        for (char& c : stored) c = static_cast<char>(c - 'A' + 'a');  // names ignore letter case
      FStore.SetValue(stored, value);
      values[name] = value;
    }
    for (int i = 0; i < 100; ++i) {
      const std::string input = text(24);
      ASSERT_EQ(FStore.Expand(input), ReferenceExpand(values, input, false)) << "[" << input << "]";
      ASSERT_EQ(FStore.ExpandQuoted(input), ReferenceExpand(values, input, true)) << "[" << input << "]";
    }
  }
}

TEST_F(VariableManagerTest, ExpandPathTable) {
  FStore.SetValue("DIR", "C:\\Dir\\");
  FStore.SetValue("SHARE", "\\\\server\\share");
  FStore.SetValue("HOME", "/home/user/");
  FStore.SetValue("URL", "https://example.com/a//b");
  struct TCase {
    std::string Text, Path;
  } cases[] = {
      {"C:\\Dir\\\\Sub", "C:/Dir/Sub"},
      {"\\\\server\\share", "//server/share"},
      {"//server/share", "//server/share"},
      {"$DIR$\\Sub", "C:/Dir/Sub"},
      {"$SHARE$\\x", "//server/share/x"},
      {"$HOME$/file.txt", "/home/user/file.txt"},
      {"/a//b///c", "/a/b//c"},  // pairs are reduced once, left to right
      {"relative\\path", "relative/path"},
      {"", ""},
      // An address keeps the pair after its scheme; the rest is reduced as usual.
      {"$URL$", "https://example.com/a/b"},
      {"http://host//x", "http://host/x"},
      {"file:///opt/app", "file:///opt/app"},
      {"C://Dir", "C:/Dir"},  // a drive is no scheme
      {"/opt/x:/y//z", "/opt/x:/y/z"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FStore.ExpandPath(c.Text), c.Path) << c.Text;
}

TEST(VariableTextTest, VariableNameOf) {
  struct TCase {
    std::string Text, Name;
  } cases[] = {
      {"$TITLE$", "TITLE"}, {"TITLE", ""}, {"$TITLE", ""}, {"$A$B$", ""},
      {"$$", ""},           {"$", ""},     {"x$A$", ""},   {"$a b$", "a b"},
  };
  for (const TCase& c : cases) EXPECT_EQ(VariableNameOf(c.Text), c.Name) << c.Text;
}

TEST_F(VariableManagerTest, ReadVariable) {
  FStore.SetValue("TITLE", "Scrivet");
  FStore.SetValue("CAPTION", "Setup of $TITLE$");
  EXPECT_EQ(FStore.ReadVariable("$CAPTION$"), "Setup of Scrivet");
  // A bare name is used as it stands when the text is not of the form $NAME$.
  EXPECT_EQ(FStore.ReadVariable("caption"), "Setup of Scrivet");
  EXPECT_EQ(FStore.ReadVariable("$MISSING$"), "$DRAVNX$");
  EXPECT_EQ(FStore.ReadVariableOrEmpty("$MISSING$"), "");
  EXPECT_EQ(FStore.ReadVariableOrEmpty("TITLE"), "Scrivet");
}

TEST(VariableTextTest, BooleansAndNewlines) {
  for (const char* yes : {"true", "TRUE", "True", "-1"}) EXPECT_TRUE(TextToBool(yes)) << yes;
  // "-1" must match exactly, so a trailing blank fails; letter case is ignored only for "TRUE".
  for (const char* no : {"1", "yes", "", "FALSE", " TRUE", "-1 "}) EXPECT_FALSE(TextToBool(no)) << no;
  EXPECT_EQ(BoolToText(true), "TRUE");
  EXPECT_EQ(BoolToText(false), "FALSE");

  EXPECT_EQ(NewlineTokensToText("a$NEWLINE$b$newline$c$NewLine$"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(NewlineTokensToText("$NEWLINE"), "$NEWLINE");
  // Only CR LF pairs become tokens; a lone LF or CR stays.
  EXPECT_EQ(TextToNewlineTokens("a\r\nb\nc\r"), "a$NEWLINE$b\nc\r");
}

TEST(VariableTextTest, EnvironmentAsTextListsEveryEntryOfTheEnvironment) {
  testing::TTestEnvironment environment;
  environment.SetVariable("SCRIVET_VM_TEST", "x=1");
  environment.Unset("HOME");
  const std::string text = EnvironmentAsText(environment);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::vector<std::string> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("$NEWLINE$", start);
    entries.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    // Nine is the length of "$NEWLINE$".
    start = end + 9;
  }
  const auto has = [&](const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  EXPECT_TRUE(has("SCRIVET_VM_TEST=x=1"));
  // The test environment lists TMPDIR as its own tmp path.
  EXPECT_TRUE(has("TMPDIR=" + environment.Path("tmp")));
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.rfind("HOME=", 0) == 0; }),
            0);
}

TEST_F(VariableManagerTest, DefineAndSetVariable) {
  FStore.DefineVariable("", "x", "Compilation");
  EXPECT_EQ(FStore.Count(), 0u);
  FStore.DefineVariable("NAME", "one", "Compilation");
  // "name" finds the existing NAME, so DefineVariable goes through SetVariable. Silent is unset,
  // so nothing is overridden.
  FStore.DefineVariable("name", "two", "Compilation");
  EXPECT_EQ(FStore.GetValue("NAME"), "two");
  FStore.SetVariable("NEW", "three", "Set Variable Action");
  EXPECT_EQ(FStore.GetValue("NEW"), "three");
}

TEST_F(VariableManagerTest, CommandLineOverrideHoldsOnlyInSilentRuns) {
  FState.CommandLineVariables = {"TITLE", "Custom", "OTHER", "x"};
  FStore.DefineVariable("TITLE", "Scrivet", "Pre-Initialization");

  // Not silent: every assignment takes effect.
  FStore.SetVariable("TITLE", "Script", "Set Variable Action");
  EXPECT_EQ(FStore.GetValue("TITLE"), "Script");

  FState.Silent = true;
  FStore.SetVariable("TITLE", "Custom", kReasonInjectOverride);
  EXPECT_EQ(FStore.GetValue("TITLE"), "Custom");
  FStore.SetVariable("title", "Script", "Set Variable Action");
  // DefineVariable finds TITLE existing and goes through SetVariable, so the override drops it as
  // well.
  FStore.DefineVariable("Title", "Again", "Initialization");
  EXPECT_EQ(FStore.GetValue("TITLE"), "Custom");
  EXPECT_TRUE(FStore.IsOverridden("Title", "Set Variable Action"));
  EXPECT_FALSE(FStore.IsOverridden("Title", kReasonInjectOverride));
  // Values at odd positions are not names.
  FStore.SetVariable("CUSTOM", "free", "Set Variable Action");
  EXPECT_EQ(FStore.GetValue("CUSTOM"), "free");
  // Plain SetValue is below the rule.
  FStore.SetValue("TITLE", "Direct");
  EXPECT_EQ(FStore.GetValue("TITLE"), "Direct");

  // Without an override source IsOverridden is false, so every assignment takes effect.
  TVariableManager unbound;
  unbound.SetVariable("TITLE", "Script", "Set Variable Action");
  EXPECT_EQ(unbound.GetValue("TITLE"), "Script");
}

TEST_F(VariableManagerTest, SaveAndRestoreVariables) {
  FStore.SetValue("A", "plain");
  FStore.SetValue("B", "with blank, comma and \"quote\"");
  FStore.SetValue("C", "");
  const std::string saved = FStore.SaveVariables();
  std::vector<std::string> items = ParseCommaText(saved);
  ASSERT_EQ(items.size(), 6u);

  TVariableManager other;
  other.SetValue("STALE", "x");
  other.RestoreVariables(saved);
  EXPECT_FALSE(other.Exists("STALE"));
  EXPECT_EQ(other.Count(), 3u);
  EXPECT_EQ(other.GetValue("B"), "with blank, comma and \"quote\"");
  EXPECT_TRUE(other.Exists("C"));

  // X and x name one variable, so the second pair overwrites the first. LONE has no value and gets
  // an empty one, leaving two variables.
  other.RestoreVariables("X,1,x,2,LONE");
  EXPECT_EQ(other.Count(), 2u);
  EXPECT_EQ(other.GetValue("X"), "2");
  EXPECT_TRUE(other.Exists("LONE"));
}

class ProgressTest : public VariableManagerTest {
protected:
  void SetUp() override {
    FStore.SetTickSource([this] { return FTick; });
    FStore.SetValue("DRAV_thProgress", "5");
    FStore.SetValue("DRAV_thMin", "1");
    FStore.SetValue("DRAV_thMax", "50");
    FStore.SetValue("DRAV_thProgressText", "Old");
    FStore.SetValue("DRAV_LastDelegateTick", "0");
  }
  std::vector<std::string> Channel() {
    return {FStore.GetValue("DRAV_thProgressText"), FStore.GetValue("DRAV_thMin"),
            FStore.GetValue("DRAV_thMax"), FStore.GetValue("DRAV_thProgress"),
            FStore.GetValue("DRAV_LastDelegateTick")};
  }
  std::uint64_t FTick = 123456;
};

TEST_F(ProgressTest, ReportProgressTable) {
  struct TCase {
    std::string Text;
    std::int64_t Min, Max, Pos;
    std::vector<std::string> Channel;
  } cases[] = {
      {"Copying", 0, 200, 20, {"Copying", "0", "200", "20", "123456"}},
      {"$IGNORE$", 0, -1, -1, {"Old", "1", "50", "5", "123456"}},  // only the tick changes
      {"Caption only", 0, 100, -1, {"Caption only", "1", "50", "5", "123456"}},
      {"$IGNORE$", 0, 10, 3, {"Old", "0", "10", "3", "123456"}},
      {"$DRAV$", 0, 0, 0, {"Old", "1", "50", "5", "123456"}},  // re-reports the channel
      {"Big", 0, 5000000000LL, 4000000000LL, {"Big", "0", "5000000000", "4000000000", "123456"}},
  };
  for (const TCase& c : cases) {
    // Called again for each case, so every case starts from the same channel values and tick.
    SetUp();
    // With "$DRAV$" the current text, position, maximum and minimum are read back and written
    // unchanged. With position -1 the three numbers stay and only text and tick can change.
    FStore.ReportProgress(c.Text, c.Min, c.Max, c.Pos);
    EXPECT_EQ(Channel(), c.Channel) << c.Text << " " << c.Pos;
  }
}

TEST_F(VariableManagerTest, ConcurrentWritersAndReaders) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 2000; ++i) {
        // Each thread writes 50 names of its own. The last write of V3_49 comes at i 1999, since
        // 1999 % 50 is 49.
        FStore.SetValue("V" + std::to_string(t) + "_" + std::to_string(i % 50), std::to_string(i));
        FStore.Expand("$V0_1$ $V1_2$ $MISSING$");
        FStore.ReportProgress("step", 0, 100, i % 100);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(FStore.GetValue("V3_49"), "1999");
  // Every thread reports "step", so whichever write lands last leaves that text.
  EXPECT_EQ(FStore.GetValue("DRAV_thProgressText"), "step");
}

}  // namespace
}  // namespace setup
