#include "setup/runtime/variable_manager.h"

#include <charconv>

#include "setup/platform/environment.h"
#include "setup/runtime/comma_text.h"
#include "setup/runtime/setup_state.h"

namespace setup {
namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
  for (char& c : text) c = FoldAscii(c);
  return text;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::int64_t ToInt64OrZero(const std::string& text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return 0;
  return value;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    result.append(text, pos, hit - pos);
    result += to;
    pos = hit + from.size();
  }
  result.append(text, pos, std::string::npos);
  return result;
}

// True when the "//" at `at` ends a URL scheme such as "http:" or "file:": a letter, at least one
// more letter, digit, "+", "-" or ".", then ":". Such a pair is part of an address, not a doubled
// folder delimiter. A drive ("C:") is no scheme.
bool FollowsUrlScheme(const std::string& text, std::size_t at) {
  if (at < 3 || text[at - 1] != ':') return false;
  auto isSchemeChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  };
  std::size_t start = at - 1;
  while (start > 0 && isSchemeChar(text[start - 1])) --start;
  const char first = text[start];
  const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  return letter && at - 1 - start >= 2;
}

// Holds the store's lock for readers only when reads are locked.
class TReadGuard {
public:
  TReadGuard(std::recursive_mutex& lock, bool active) : FLock(lock), FActive(active) {
    if (FActive) FLock.lock();
  }
  ~TReadGuard() {
    if (FActive) FLock.unlock();
  }
  TReadGuard(const TReadGuard&) = delete;
  TReadGuard& operator=(const TReadGuard&) = delete;

private:
  std::recursive_mutex& FLock;
  bool FActive;
};

}  // namespace

std::size_t TVariableManager::TNameHash::operator()(const std::string& name) const {
  std::size_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldAscii(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool TVariableManager::TNameEqual::operator()(const std::string& a, const std::string& b) const {
  return SameNameIgnoringCase(a, b);
}

TVariableManager::TVariableManager(bool lockReads, const TSetupState* overrideSource)
    : FLockReads(lockReads), FOverrideSource(overrideSource) {}

void TVariableManager::SetOverrideSource(const TSetupState* overrideSource) {
  std::lock_guard guard(FLock);
  FOverrideSource = overrideSource;
}

void TVariableManager::SetTickSource(std::function<std::uint64_t()> tickSource) {
  std::lock_guard guard(FLock);
  FTickSource = std::move(tickSource);
}

void TVariableManager::SetValue(const std::string& name, const std::string& value) {
  std::lock_guard guard(FLock);
  auto it = FMap.find(name);
  if (it != FMap.end())
    it->second = value;
  else
    FMap.emplace(name, value);
}

std::string TVariableManager::GetValue(const std::string& name) const {
  if (name.empty()) return {};
  TReadGuard guard(FLock, FLockReads);
  auto it = FMap.find(name);
  return it == FMap.end() ? std::string() : it->second;
}

bool TVariableManager::Exists(const std::string& name) const {
  TReadGuard guard(FLock, FLockReads);
  return FMap.find(name) != FMap.end();
}

bool TVariableManager::Delete(const std::string& name) {
  std::lock_guard guard(FLock);
  return FMap.erase(name) > 0;
}

void TVariableManager::Clear() {
  std::lock_guard guard(FLock);
  FMap.clear();
}

int TVariableManager::ListAll(std::vector<std::string>& list) const {
  TReadGuard guard(FLock, FLockReads);
  list.clear();
  list.reserve(FMap.size() * 2);
  for (const auto& [name, value] : FMap) {
    list.push_back(name);
    list.push_back(value);
  }
  return static_cast<int>(list.size());
}

std::vector<std::string> TVariableManager::Names() const {
  TReadGuard guard(FLock, FLockReads);
  std::vector<std::string> names;
  names.reserve(FMap.size());
  for (const auto& entry : FMap) names.push_back(entry.first);
  return names;
}

std::size_t TVariableManager::Count() const {
  TReadGuard guard(FLock, FLockReads);
  return FMap.size();
}

// Scans for "$" and replaces each reference to an existing variable by its value; the scan then
// continues at the start of the inserted value, so that references inside it are expanded too, and
// a "$" inserted by a value can pair with a "$" of the text after it. A missing name moves the scan
// to its closing "$", which may open the next reference.
//
// The text still to scan is a stack of frames: the input at the bottom, and above it the values
// inserted and not yet scanned through, innermost on top; the result grows at its end only, so the
// expansion takes time in proportion to the text it produces.
//
// Cycle rule: each frame carries the names it was inserted for: its own, and those of the frames
// that the reference which inserted it ran past the end of (a value that ends inside a reference is
// continued by the value inserted for that reference). A reference that begins inside frames
// inserted for the same name (ignoring case) is a cycle: it is treated like a missing name and
// stays in the text as it is. Expansion depth is thereby bounded by the number of distinct names.
std::string TVariableManager::ExpandWith(const std::string& text, bool quoted) const {
  if (text.find('$') == std::string::npos) return text;

  struct TFrame {
    std::string Value;  // the inserted value; unused by the input frame
    std::size_t Position = 0;
    bool Input = false;
    std::vector<std::string> Names;
  };
  std::vector<TFrame> frames;
  frames.push_back({std::string(), 0, true, {}});
  auto textOf = [&text](const TFrame& frame) -> const std::string& { return frame.Input ? text : frame.Value; };

  std::string result;
  result.reserve(text.size());
  while (true) {
    while (frames.size() > 1 && frames.back().Position >= textOf(frames.back()).size()) frames.pop_back();
    TFrame& top = frames.back();
    const std::string& scanned = textOf(top);
    if (top.Position >= scanned.size()) break;  // the input is done
    const std::size_t open = scanned.find('$', top.Position);
    if (open == std::string::npos) {
      result.append(scanned, top.Position, std::string::npos);
      top.Position = scanned.size();
      continue;
    }
    result.append(scanned, top.Position, open - top.Position);
    top.Position = open;

    // The closing "$": in the rest of the top frame, else in the frames below.
    std::size_t closeFrame = frames.size() - 1;
    std::size_t close = scanned.find('$', open + 1);
    while (close == std::string::npos && closeFrame > 0) {
      --closeFrame;
      close = textOf(frames[closeFrame]).find('$', frames[closeFrame].Position);
    }
    if (close == std::string::npos) {  // a lone "$": the rest stays as it is
      for (std::size_t f = frames.size(); f-- > 0;) result.append(textOf(frames[f]), frames[f].Position, std::string::npos);
      break;
    }

    std::string name;
    if (closeFrame == frames.size() - 1) {
      name.assign(scanned, open + 1, close - open - 1);
    } else {
      name.assign(scanned, open + 1, std::string::npos);
      for (std::size_t f = frames.size() - 1; f-- > closeFrame + 1;) name += textOf(frames[f]).substr(frames[f].Position);
      name.append(textOf(frames[closeFrame]), frames[closeFrame].Position, close - frames[closeFrame].Position);
    }

    bool cycle = false;
    for (const TFrame& frame : frames)
      for (const std::string& inserted : frame.Names)
        if (SameNameIgnoringCase(inserted, name)) cycle = true;

    std::string value;
    bool found = false;
    if (!cycle && !name.empty()) {
      TReadGuard guard(FLock, FLockReads);
      auto it = FMap.find(name);
      if (it != FMap.end()) {
        found = true;
        value = it->second;
      }
    }
    // Frames above the one holding the closing "$" are used up by the reference.
    std::vector<std::string> names;
    while (frames.size() - 1 > closeFrame) {
      if (found) names.insert(names.end(), frames.back().Names.begin(), frames.back().Names.end());
      frames.pop_back();
    }
    if (!found) {
      // The reference stays as written up to its closing "$", which may open the next one.
      result += '$';
      result += name;
      frames.back().Position = close;
      continue;
    }
    frames.back().Position = close + 1;
    names.push_back(std::move(name));
    TFrame inserted;
    inserted.Value = quoted ? '"' + value + '"' : std::move(value);
    inserted.Names = std::move(names);
    frames.push_back(std::move(inserted));
  }
  return result;
}

std::string TVariableManager::Expand(const std::string& text) const { return ExpandWith(text, false); }

std::string TVariableManager::ExpandQuoted(const std::string& text) const {
  return ExpandWith(text, true);
}

std::string TVariableManager::ExpandPath(const std::string& text) const {
  const std::string path = ToFileSystemPath(Expand(text));
  const bool network = path.size() >= 2 && path[0] == '/' && path[1] == '/';
  std::string reduced;
  if (network) reduced += '/';
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') {
      reduced += FollowsUrlScheme(path, i) ? "//" : "/";
      i += 2;
    } else {
      reduced += path[i++];
    }
  }
  return reduced;
}

bool TVariableManager::IsOverridden(const std::string& name, const std::string& reason) const {
  const TSetupState* state;
  {
    std::lock_guard guard(FLock);
    state = FOverrideSource;
  }
  if (state == nullptr || !state->Silent.load()) return false;
  if (reason == kReasonInjectOverride) return false;
  const std::string upper = UpperAscii(name);
  const auto& vars = state->CommandLineVariables;
  for (std::size_t i = 0; i < vars.size(); i += 2)
    if (SameNameIgnoringCase(vars[i], upper)) return true;
  return false;
}

void TVariableManager::DefineVariable(const std::string& name, const std::string& value,
                                      const std::string& reason) {
  if (name.empty()) return;
  if (Exists(name))
    SetVariable(name, value, reason);
  else
    SetValue(name, value);
}

void TVariableManager::SetVariable(const std::string& name, const std::string& value,
                                   const std::string& reason) {
  if (IsOverridden(name, reason)) return;
  if (Exists(name))
    SetValue(name, value);
  else
    DefineVariable(name, value, reason);
}

std::string TVariableManager::ReadVariable(const std::string& text) const {
  std::string name = VariableNameOf(text);
  if (name.empty()) name = text;
  if (!Exists(name)) return kNotExisting;
  return Expand(GetValue(name));
}

std::string TVariableManager::ReadVariableOrEmpty(const std::string& text) const {
  std::string name = VariableNameOf(text);
  if (name.empty()) name = text;
  if (!Exists(name)) return {};
  return Expand(GetValue(name));
}

std::string TVariableManager::SaveVariables() const {
  std::vector<std::string> list;
  ListAll(list);
  return CommaTextOf(list);
}

void TVariableManager::RestoreVariables(const std::string& text) {
  std::vector<std::string> list = ParseCommaText(text);
  std::lock_guard guard(FLock);
  FMap.clear();
  for (std::size_t i = 0; i < list.size(); i += 2)
    SetValue(list[i], i + 1 < list.size() ? list[i + 1] : std::string());
}

void TVariableManager::ReportProgress(const std::string& text, std::int64_t minimum,
                                      std::int64_t maximum, std::int64_t position) {
  std::function<std::uint64_t()> ticks;
  {
    std::lock_guard guard(FLock);
    ticks = FTickSource;
  }
  if (ticks) SetValue("DRAV_LastDelegateTick", std::to_string(ticks()));
  std::string caption = text;
  if (caption == "$DRAV$") {
    caption = GetValue("DRAV_thProgressText");
    position = ToInt64OrZero(GetValue("DRAV_thProgress"));
    maximum = ToInt64OrZero(GetValue("DRAV_thMax"));
    minimum = ToInt64OrZero(GetValue("DRAV_thMin"));
  }
  if (position != -1) {
    SetValue("DRAV_thMax", std::to_string(maximum));
    SetValue("DRAV_thMin", std::to_string(minimum));
    SetValue("DRAV_thProgress", std::to_string(position));
  }
  if (caption != "$IGNORE$") SetValue("DRAV_thProgressText", caption);
}

std::string VariableNameOf(const std::string& text) {
  if (text.empty() || text[0] != '$') return {};
  std::size_t next = text.find('$', 1);
  if (next == std::string::npos || next != text.size() - 1) return {};
  return text.substr(1, next - 1);
}

std::string NewlineTokensToText(const std::string& text) {
  static const std::string token = "$NEWLINE$";
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '$' && text.size() - pos >= token.size() &&
        SameNameIgnoringCase(text.substr(pos, token.size()), token)) {
      result += "\r\n";
      pos += token.size();
    } else {
      result += text[pos++];
    }
  }
  return result;
}

std::string TextToNewlineTokens(const std::string& text) { return ReplaceAll(text, "\r\n", "$NEWLINE$"); }

std::string EnvironmentAsText(IEnvironment& environment) {
  std::string result;
  for (const std::string& entry : environment.Variables()) {
    if (!result.empty()) result += "$NEWLINE$";
    result += entry;
  }
  return result;
}

std::string BoolToText(bool value) { return value ? "TRUE" : "FALSE"; }

bool TextToBool(const std::string& text) { return UpperAscii(text) == "TRUE" || text == "-1"; }

std::string ToFileSystemPath(const std::string& path) {
  std::string result = path;
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

}  // namespace setup
