/*
 * Path checks for archive extraction, done two ways: lexically on name strings, and on disk by
 * following symbolic links one component at a time. CleanEntryPath rejects any absolute,
 * drive-prefixed or ".." name and joins the remaining components with "/". LinkTargetInside
 * applies a looser lexical rule, where ".." may climb as long as it never passes the top.
 * ResolvesInside replays a path against the real files below a destination. SplitComponents and
 * HasDrive are shared helpers, and IsPattern tests names for glob characters.
 */
#include "archive/entry_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace wdm {

namespace {

// Collects the components of a path in parts, with "/" and "\" both as separators. Empty and "."
// components vanish, and ".." removes the last kept one. Returns false as soon as a ".." finds
// parts empty, that is, when the path climbs above its start: "a/../../b" fails at the second
// "..".
bool SplitComponents(const std::string& path, std::vector<std::string>& parts) {
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!flush()) return false;
    } else {
      part += c;
    }
  }
  // The last component has no separator after it, so it is flushed here.
  return flush();
}

// Only a letter followed by a colon counts; "1:x" and ":x" do not.
bool HasDrive(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

}  // namespace

TEntryPath CleanEntryPath(const std::string& name, std::string& relative) {
  relative.clear();
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return TEntryPath::Unsafe;
  if (HasDrive(name)) return TEntryPath::Unsafe;
  std::string part;
  std::vector<std::string> parts;
  auto flush = [&]() {
    // Unlike SplitComponents, any ".." fails here, even in "dir/../a", which would stay inside.
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!flush()) return TEntryPath::Unsafe;
    } else {
      part += c;
    }
  }
  if (!flush()) return TEntryPath::Unsafe;
  // Names such as "", "./" or "//" leave no component and so name the destination itself.
  if (parts.empty()) return TEntryPath::Empty;
  for (const std::string& p : parts) {
    if (!relative.empty()) relative += '/';
    relative += p;
  }
  return TEntryPath::Safe;
}

bool LinkTargetInside(const std::string& entryRelative, const std::string& target) {
  if (target.empty() || target[0] == '/' || target[0] == '\\' || HasDrive(target)) return false;
  const std::size_t slash = entryRelative.rfind('/');
  // "a/b/link" gives the folder "a/b". A link at the top gives "", and the leading "/" of
  // "/target" then yields an empty component that SplitComponents drops.
  const std::string folder = slash == std::string::npos ? std::string() : entryRelative.substr(0, slash);
  std::vector<std::string> parts;
  // Only whether the walk stays above its start matters; parts is thrown away.
  return SplitComponents(folder + "/" + target, parts);
}

bool ResolvesInside(const std::string& destination, const std::string& relativePath) {
  // Bounds the links followed in one call, so a link to itself ("loop" -> "loop") ends with false
  // instead of cycling.
  constexpr int MaxLinks = 40;
  // Only "/" separates here; "\" stays part of a name, unlike in CleanEntryPath.
  auto split = [](const std::string& path) {
    std::deque<std::string> parts;
    std::size_t from = 0;
    // The <= admits a final pass at from == size, which adds nothing. Pieces between doubled or
    // trailing slashes are empty and skipped.
    while (from <= path.size()) {
      std::size_t slash = path.find('/', from);
      if (slash == std::string::npos) slash = path.size();
      if (slash > from) parts.push_back(path.substr(from, slash - from));
      from = slash + 1;
    }
    return parts;
  };
  std::vector<std::string> resolved;
  std::deque<std::string> pending = split(relativePath);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = pending.front();
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (resolved.empty()) return false;
      resolved.pop_back();
      continue;
    }
    resolved.push_back(part);
    std::string path = destination;
    // destination ends with "/", so the components "a" and "b" give destination + "a/b".
    for (std::size_t i = 0; i < resolved.size(); ++i) path += (i == 0 ? "" : "/") + resolved[i];
    struct stat info {};
    // Missing components and non-links are kept as they are, and later components build on them
    // lexically.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
    if (++links > MaxLinks) return false;
    std::string target(4096, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    // A result filling the whole 4096-byte buffer may be cut short, so it is refused, as is an
    // empty or failed read.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    target.resize(static_cast<std::size_t>(length));
    // A link to an absolute path is refused outright, whatever it points at.
    if (target[0] == '/') return false;
    // The link component is replaced by its target's components, pushed to the front of pending so
    // that links inside targets are expanded in turn. For "here/.." with "here" -> ".", resolved
    // becomes empty, "." is skipped, and ".." then fails.
    resolved.pop_back();
    std::deque<std::string> parts = split(target);
    pending.insert(pending.begin(), parts.begin(), parts.end());
  }
  return true;
}

bool IsPattern(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

}  // namespace wdm
