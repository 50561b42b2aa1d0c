/*
 * Answers the system facts from POSIX calls: the effective and real user ids, the password
 * database and the monotonic clock. Date and time formats come from a private LC_TIME locale.
 * Locale names come from environment variables and from the LANG lines of two system files.
 */
#include "setup/platform/system_facts.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace setup {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Formats the current local time with the date or time format of the LC_TIME locale named by the
// environment, without touching the process's global locale.
std::string FormatNow(nl_item formatItem) {
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  // If the environment names a locale that is not installed, the C locale's formats are used
  // instead; if even that fails, the result is empty.
  if (locale == static_cast<locale_t>(0)) locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return {};
  std::string format = nl_langinfo_l(formatItem, locale);
  time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  char buffer[256];
  // strftime_l returns 0 when the text would not fit into 256 bytes, which gives an empty string.
  std::size_t length = strftime_l(buffer, sizeof buffer, format.c_str(), &parts, locale);
  freelocale(locale);
  return std::string(buffer, length);
}

std::string LangFromFile(const char* path) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    // Leading blanks are skipped, so "  LANG=de_DE.UTF-8" counts. The first LANG line decides even
    // when its value is empty.
    if (start == std::string::npos || line.compare(start, 5, "LANG=") != 0) continue;
    std::string value = line.substr(start + 5);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    // Matching quotes of either kind are stripped, so LANG="C.UTF-8" gives C.UTF-8.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

}  // namespace

bool TLinuxSystemFacts::IsAdministrator() const { return geteuid() == 0; }

std::string TLinuxSystemFacts::RegisteredOwner() const {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
  std::string fullName = found->pw_gecos ? found->pw_gecos : "";
  // The GECOS field holds comma-separated parts with the full name first, so "A. User,Room 1"
  // gives "A. User".
  fullName = fullName.substr(0, fullName.find(','));
  if (!fullName.empty()) return fullName;
  return found->pw_name ? found->pw_name : "";
}

std::string TLinuxSystemFacts::RegisteredOrganization() const { return Environment("ORGANIZATION"); }

std::uint64_t TLinuxSystemFacts::TickCount() const {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds and nanoseconds are combined in 64 bits: 12 s and 345678901 ns give 12345 ms.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::string TLinuxSystemFacts::ShortDate() const { return FormatNow(D_FMT); }

std::string TLinuxSystemFacts::LongTime() const { return FormatNow(T_FMT); }

std::string TLinuxSystemFacts::UserLocaleName() const {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = Environment(name);
    if (!value.empty()) return value;
  }
  return {};
}

std::string TLinuxSystemFacts::SystemLocaleName() const {
  std::string value = LangFromFile("/etc/default/locale");
  if (value.empty()) value = LangFromFile("/etc/locale.conf");
  return value;
}

}  // namespace setup
