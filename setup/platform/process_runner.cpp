/*
 * Turns a finished program's result into a short text for a log line. A time-out wins; otherwise
 * the first line of standard error that holds more than blanks, then the same from standard
 * output, and else the exit code.
 */
#include "setup/platform/process_runner.h"

namespace setup {

namespace {

// The first line of `text` that holds more than blanks, trimmed; empty when none.
std::string FirstLine(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // With "\r\n" endings the empty piece between the two characters is simply skipped as blank.
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::size_t first = text.find_first_not_of(" \t", at);
    // `first < end` makes sure the non-blank character lies on this line, not a later one.
    if (first != std::string::npos && first < end) {
      std::size_t last = end;
      while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
      return text.substr(first, last - first);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

std::string FailureText(const TProgramResult& result) {
  if (result.TimedOut) return "did not finish in time";
  std::string line = FirstLine(result.Errors);
  if (line.empty()) line = FirstLine(result.Output);
  // With no text in either stream and exit code 3, the result is "exit code 3".
  return line.empty() ? "exit code " + std::to_string(result.ExitCode) : line;
}

}  // namespace setup
