#pragma once
// TCallStack: the stack of routine names behind the trace, so that an END line can repeat the name
// of the routine that is ending. Only Push and Pop change it; every other mutation raises EHiddenProc.
#include <stdexcept>
#include <string>
#include <vector>

namespace scrivet {

class EHiddenProc : public std::runtime_error {
 public:
  explicit EHiddenProc(const std::string& message) : std::runtime_error(message) {}
};

class TCallStack {
 public:
  // Saves the current name at the end of the list and makes `name` current.
  void Push(const std::string& name);
  // Makes the last saved name current and removes it from the list; with an empty list the
  // current name becomes empty (no error).
  void Pop();

  const std::string& Current() const { return FCurrent; }
  // The saved names, oldest first (the current name is not among them).
  int Count() const { return static_cast<int>(FSaved.size()); }
  const std::string& Strings(int index) const { return FSaved.at(static_cast<size_t>(index)); }

  // The list operations of a string list that would change the stack from outside. Each raises
  // EHiddenProc("Error - use only push & pop to access stack") and changes nothing.
  void Add(const std::string& text);
  void AddStrings(const std::vector<std::string>& texts);
  void Insert(int index, const std::string& text);
  void InsertObject(int index, const std::string& text, void* object);
  void Delete(int index);
  void Move(int currentIndex, int newIndex);
  void Exchange(int index1, int index2);
  void Clear();

 private:
  friend void ResetDataModule_Debug();
  [[noreturn]] static void Refuse();

  std::string FCurrent;
  std::vector<std::string> FSaved;
};

// The unit's one call stack, created before first use and living until the program ends.
TCallStack& DebugCallStack();

}  // namespace scrivet
