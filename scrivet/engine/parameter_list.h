#pragma once
// TParametersList: the parameters of one script line, an ordered list of "<switch>=<value>" entries
// in the order in which the switches stand on the line ("-f=C:/My Data/big.txt", "-c=4", "-c=").
// The runner owns it and lends it to one processor at a time; processors only read it.
#include <string>
#include <vector>

namespace scrivet {

class TParametersList {
 public:
  int Count() const { return static_cast<int>(FEntries.size()); }
  // The whole entry i (0-based).
  const std::string& Strings(int index) const { return FEntries.at(static_cast<size_t>(index)); }
  // The text of entry i before its first "=" (the whole entry if it holds none).
  std::string Names(int index) const;
  // The text of entry i after its first "=" (empty if it holds none).
  std::string ValueFromIndex(int index) const;
  // The value of the first entry whose name equals `name` without regard to letter case, so "-t"
  // also finds "-T=x"; empty when no entry has that name.
  std::string Values(const std::string& name) const;
  // Index of the first entry whose name equals `name` without regard to letter case, or -1.
  int IndexOfName(const std::string& name) const;

  void Add(const std::string& entry) { FEntries.push_back(entry); }
  // Replaces entry i.
  void Put(int index, const std::string& entry) { FEntries.at(static_cast<size_t>(index)) = entry; }
  void Clear() { FEntries.clear(); }
  const std::vector<std::string>& Entries() const { return FEntries; }

 private:
  std::vector<std::string> FEntries;
};

}  // namespace scrivet
