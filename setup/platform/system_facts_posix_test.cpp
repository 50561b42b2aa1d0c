/*
 * Tests TLinuxSystemFacts against the running process. It changes the environment variables behind
 * the locale and organization answers and restores them afterwards.
 */
#include "setup/platform/system_facts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace setup {
namespace {

TEST(LinuxSystemFactsTest, AnswersFromTheProcess) {
  TLinuxSystemFacts facts;
  EXPECT_EQ(facts.IsAdministrator(), geteuid() == 0);
  std::uint64_t first = facts.TickCount();
  EXPECT_GE(facts.TickCount(), first);
  EXPECT_FALSE(facts.ShortDate().empty());
  EXPECT_FALSE(facts.LongTime().empty());

  setenv("ORGANIZATION", "Test Org", 1);
  EXPECT_EQ(facts.RegisteredOrganization(), "Test Org");
  unsetenv("ORGANIZATION");
  EXPECT_EQ(facts.RegisteredOrganization(), "");
}

TEST(LinuxSystemFactsTest, DateAndTimeFollowTheLocaleFormats) {
  const char* old = std::getenv("LC_ALL");
  std::string saved = old ? old : "";
  // LC_ALL=C forces the C locale for LC_TIME, so the date and the time have fixed eight-character
  // shapes whatever the machine's locale.
  setenv("LC_ALL", "C", 1);
  TLinuxSystemFacts facts;
  // The C locale's formats are %m/%d/%y and %H:%M:%S.
  const std::string date = facts.ShortDate();
  ASSERT_EQ(date.size(), 8u);
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  const std::string time = facts.LongTime();
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  // The saved value is restored so that later tests see the original LC_ALL.
  if (old) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
}

TEST(LinuxSystemFactsTest, UserLocaleOrder) {
  TLinuxSystemFacts facts;
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  // LC_ALL is cleared first because it outranks both others and would hide the order being tested.
  unsetenv("LC_ALL");
  EXPECT_EQ(facts.UserLocaleName(), "fr_FR.UTF-8");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(facts.UserLocaleName(), "de_DE.UTF-8");
  // Once set, LC_ALL overrides the LANG that is still set.
  setenv("LC_ALL", "it_IT", 1);
  EXPECT_EQ(facts.UserLocaleName(), "it_IT");
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(names[i], saved[i].c_str(), 1); else unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace setup
