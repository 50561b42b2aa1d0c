/*
 * Maps service states to the words the engine reports, and derives a state from the key=value
 * lines that `systemctl show` prints.
 */
#include "setup/platform/service_manager.h"

#include <map>

namespace setup {

const char* ServiceStateWord(TServiceState state) {
  switch (state) {
    case TServiceState::Stopped:
      return "STOPPED";
    case TServiceState::Starting:
      return "STARTING";
    case TServiceState::Stopping:
      return "STOPPING";
    case TServiceState::Running:
      return "RUNNING";
    case TServiceState::ContinuePending:
      return "CONTINUE_PENDING";
    case TServiceState::PausePending:
      return "PAUSE_PENDING";
    case TServiceState::Paused:
      return "PAUSED";
    case TServiceState::NotInstalled:
      break;
  }
  return "NOTINSTALLED";
}

TServiceState ServiceStateFromProperties(const std::string& properties) {
  std::map<std::string, std::string> values;
  std::size_t at = 0;
  // Each line is split at its first '=', so a value may itself contain '='. Lines without '=' are
  // skipped, and a later duplicate key replaces the earlier one.
  while (at < properties.size()) {
    std::size_t end = properties.find('\n', at);
    if (end == std::string::npos) end = properties.size();
    std::string line = properties.substr(at, end - at);
    at = end + 1;
    // Dropping the carriage return lets CRLF output parse the same way as LF output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // operator[] yields an empty string for a missing property, so output without LoadState counts
  // as not installed.
  const std::string& load = values["LoadState"];
  if (load.empty() || load == "not-found") return TServiceState::NotInstalled;
  // The freezer is checked before ActiveState, so a frozen unit whose ActiveState is active reads
  // as Paused.
  const std::string& freezer = values["FreezerState"];
  if (freezer == "frozen") return TServiceState::Paused;
  if (freezer == "freezing") return TServiceState::PausePending;
  if (freezer == "thawing") return TServiceState::ContinuePending;
  const std::string& active = values["ActiveState"];
  if (active == "active" || active == "reloading") return TServiceState::Running;
  if (active == "activating") return TServiceState::Starting;
  if (active == "deactivating") return TServiceState::Stopping;
  if (active == "inactive" || active == "failed" || active == "maintenance") return TServiceState::Stopped;
  return TServiceState::NotInstalled;
}

}  // namespace setup
