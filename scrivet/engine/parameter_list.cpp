/*
 * Looks up "name=value" entries: names and values split at the first "=", and lookup by name
 * ignores letter case and stops at the first match.
 */
#include "scrivet/engine/parameter_list.h"

namespace scrivet {

namespace {

// Folds only ASCII A to Z; every other byte, UTF-8 ones included, must match exactly.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string TParametersList::Names(int index) const {
  const std::string& entry = Strings(index);
  // With no "=" find gives npos, and substr then keeps the whole entry.
  return entry.substr(0, entry.find('='));
}

std::string TParametersList::ValueFromIndex(int index) const {
  const std::string& entry = Strings(index);
  size_t equals = entry.find('=');
  // Only the first "=" splits, so "-f==a.txt" has the value "=a.txt".
  return equals == std::string::npos ? std::string() : entry.substr(equals + 1);
}

int TParametersList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& entry = Strings(i);
    size_t equals = entry.find('=');
    // Entries without "=" are skipped, so "noequals" can never be found by name.
    if (equals != std::string::npos && SameTextIgnoringCase(entry.substr(0, equals), name)) return i;
  }
  return -1;
}

std::string TParametersList::Values(const std::string& name) const {
  int index = IndexOfName(name);
  // An empty value and a missing name both give "".
  return index < 0 ? std::string() : ValueFromIndex(index);
}

}  // namespace scrivet
