#pragma once
// The wall clock, behind an interface so that tests can fix the time.
namespace scrivet {

// A local date and time, fields as written on a calendar and a watch.
struct TLocalDateTime {
  int Year = 0;
  int Month = 0;   // 1 to 12
  int Day = 0;     // 1 to 31
  int Hour = 0;    // 0 to 23
  int Minute = 0;
  int Second = 0;
  bool operator==(const TLocalDateTime&) const = default;
};

class IClock {
 public:
  virtual ~IClock();
  // The current local date and time.
  virtual TLocalDateTime Now() const = 0;
};

// The system's clock in the local time zone.
class TSystemClock : public IClock {
 public:
  TLocalDateTime Now() const override;
};

// The process's one system clock.
const IClock& SystemClock();

// A clock that always shows the same moment (for tests).
class TFixedClock : public IClock {
 public:
  explicit TFixedClock(const TLocalDateTime& moment) : FMoment(moment) {}
  TLocalDateTime Now() const override { return FMoment; }

 private:
  TLocalDateTime FMoment;
};

}  // namespace scrivet
