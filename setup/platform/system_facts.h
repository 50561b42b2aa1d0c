// Facts about the machine, the user and the clock that the setup engine's predefined variables
// and built-in messages need. `TSystemFacts` is the interface; `TLinuxSystemFacts` answers from
// Linux (it is not final: a backend may replace single answers, e.g. the owner from the registry).
#pragma once

#include <cstdint>
#include <string>

namespace setup {

class TSystemFacts {
public:
  virtual ~TSystemFacts() = default;
  // Whether the process runs with administrator rights.
  virtual bool IsAdministrator() const = 0;
  // The machine's registered owner and organization.
  virtual std::string RegisteredOwner() const = 0;
  virtual std::string RegisteredOrganization() const = 0;
  // Milliseconds from a fixed point in the past; never goes back.
  virtual std::uint64_t TickCount() const = 0;
  // The current date in the user's short date format and the current time in the long time format.
  virtual std::string ShortDate() const = 0;
  virtual std::string LongTime() const = 0;
  // The locale name ("de_DE.UTF-8") of the user's or the system's default locale; empty when none.
  virtual std::string UserLocaleName() const = 0;
  virtual std::string SystemLocaleName() const = 0;
};

// Linux answers:
// - administrator: effective user id 0;
// - owner: the full name of the user's account (first field of the GECOS entry), else the login
//   name; organization: $ORGANIZATION, else empty;
// - tick count: CLOCK_MONOTONIC in milliseconds;
// - date and time: strftime with the locale's D_FMT and T_FMT (LC_TIME from the environment);
// - user locale: LC_ALL, else LC_MESSAGES, else LANG; system locale: LANG in /etc/default/locale
//   or /etc/locale.conf.
class TLinuxSystemFacts : public TSystemFacts {
public:
  bool IsAdministrator() const override;
  std::string RegisteredOwner() const override;
  std::string RegisteredOrganization() const override;
  std::uint64_t TickCount() const override;
  std::string ShortDate() const override;
  std::string LongTime() const override;
  std::string UserLocaleName() const override;
  std::string SystemLocaleName() const override;
};

}  // namespace setup
