#include "archive/entry_path.h"

#include <vector>

namespace wdm {

namespace {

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
  return flush();
}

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
  const std::string folder = slash == std::string::npos ? std::string() : entryRelative.substr(0, slash);
  std::vector<std::string> parts;
  return SplitComponents(folder + "/" + target, parts);
}

bool IsPattern(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

}  // namespace wdm
