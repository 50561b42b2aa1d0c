#pragma once
// TTokenList: the tokens of a token report, in alphabetical order without regard to letter case by
// the user's locale (ICU collation). Two tokens that differ only in letter case count as one: the
// first one added remains. Tokens are bytes in the process code page.
#include <string>
#include <vector>

namespace scrivet {

class TTokenList {
 public:
  // Adds every token of `tokens`, in order, dropping those equal to one already held without regard
  // to letter case, then sorts the whole list.
  void AddAll(const std::vector<std::string>& tokens);
  // Removes the empty token if there is one.
  void RemoveEmpty();
  // Keeps the tokens whose flag is true (`keep` runs parallel to Strings()), in order.
  void Retain(const std::vector<bool>& keep);
  void Clear() { FStrings.clear(); }

  int Count() const { return static_cast<int>(FStrings.size()); }
  const std::string& Strings(int index) const { return FStrings.at(static_cast<size_t>(index)); }
  const std::vector<std::string>& Items() const { return FStrings; }

 private:
  std::vector<std::string> FStrings;
};

}  // namespace scrivet
