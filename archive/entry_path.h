#pragma once

// Path rules that keep an archive's entries inside the extraction folder.

#include <string>

namespace wdm {

enum class TEntryPath {
  Safe,    // "relative" holds the cleaned path
  Empty,   // nothing left (the entry names the destination itself, e.g. "./")
  Unsafe   // absolute, a drive or share, or a ".." component
};

// Cleans an entry name: "\" becomes "/", "." and empty components are dropped. Absolute names
// ("/x", "//server/x", "C:x", "C:\x") and any ".." component are unsafe.
TEntryPath CleanEntryPath(const std::string& name, std::string& relative);

// True when a symbolic link stored at "entryRelative" (a cleaned path) with the given target
// resolves, lexically, to a place inside the destination. Absolute targets never do.
bool LinkTargetInside(const std::string& entryRelative, const std::string& target);

// True when "relativePath" (below "destination", a real folder path ending in "/"), resolved
// component by component through the symbolic links that exist on disk, never leaves the
// destination. Components that do not exist are taken lexically. Catches links that are harmless
// one by one but lead out together ("d" -> ".", "l" -> "d/../x"), and links planted beforehand.
bool ResolvesInside(const std::string& destination, const std::string& relativePath);

// True when the name contains a pattern character ("*", "?" or "[").
bool IsPattern(const std::string& name);

}  // namespace wdm
