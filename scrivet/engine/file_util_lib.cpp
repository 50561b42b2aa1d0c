/*
 * Provides file-name and path helpers built on POSIX calls, plus a container that gathers the
 * regular files of one folder whose names match a wildcard mask. FindFiles reads a single
 * directory level and skips subfolders. For each match it raises the count through the traced
 * SetFileSearchCount and appends the full name; both the count and the list grow across calls.
 * MaskMatches compares byte for byte, except that "?" and star backtracking step over whole UTF-8
 * sequences when the process code page is UTF-8. The name helpers treat only "/" as a delimiter.
 * ExpandFileName makes a name absolute and normalises it without requiring the path to exist.
 */
#include "scrivet/engine/file_util_lib.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "scrivet/engine/code_page.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

// Length of the character that starts at `text[i]`: one byte, or a whole UTF-8 sequence when the
// process code page is UTF-8.
size_t CharacterLength(const std::string& text, size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  // A lead byte below 0xC0 is ASCII or a stray continuation byte, and either one is treated as a
  // single byte.
  if (!ProcessCodePageIsUtf8() || lead < 0xC0) return 1;
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  size_t k = 1;
  while (k < length && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
  return k;
}

bool IsRegularFile(const std::string& fullName) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts as a file.
  return stat(fullName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

TFileSearchContainer::TFileSearchContainer() {
  DataModule_Debug().TraceBegin("TFileSearchContainer.Create");
  DataModule_Debug().TraceEnd();
}

TFileSearchContainer::~TFileSearchContainer() {
  DataModule_Debug().TraceBegin("TFileSearchContainer.Destroy");
  // Clearing the list here is explicit, but the trace pair around it is the only thing the
  // destructor adds.
  FFileList.clear();
  DataModule_Debug().TraceEnd();
}

void TFileSearchContainer::SetFileSearchCount(int count) {
  DataModule_Debug().TraceBegin("TFileSearchContainer.SetFileSearchCount");
  FFileSearchCount = count;
  DataModule_Debug().TraceEnd();
}

void TFileSearchContainer::FindFiles(const std::string& folder, const std::string& mask) {
  std::string path = IncludeTrailingPathDelimiter(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
  // A folder that is missing or cannot be opened adds nothing and reports nothing.
  if (!directory) return;
  while (dirent* entry = readdir(directory.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) continue;
    if (!MaskMatches(mask, name)) continue;
    // DT_UNKNOWN entries and links fall through to stat. Because this check comes after the mask,
    // stat runs only for names that match.
    if (entry->d_type != DT_REG && !IsRegularFile(path + name)) continue;
    SetFileSearchCount(FFileSearchCount + 1);
    FFileList.push_back(path + name);
  }
}

// The matcher is greedy with one backtrack point at the latest star. For example, mask "a*c"
// against "abc": "a" matches, the star saves mask index 2 and name index 1, "c" fails against "b",
// so the name index advances to 2 and "c" then matches. "*.*" matches every name, including names
// without a dot, and an empty name matches only a mask made of stars.
bool MaskMatches(const std::string& mask, const std::string& name) {
  if (mask == "*.*") return true;
  size_t m = 0;
  size_t n = 0;
  size_t starMask = std::string::npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = ++m;
      starName = n;
    } else if (m < mask.size() && mask[m] == '?') {
      ++m;
      n += CharacterLength(name, n);
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++m;
      ++n;
    } else if (starMask != std::string::npos) {
      m = starMask;
      starName += CharacterLength(name, starName);
      n = starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool FileNameIsValid(const std::string& name) {
  if (name.empty()) return false;
  // A full disk or quota says nothing about the name: the name is valid, and the write that follows
  // reports the full disk in its own words.
  auto diskFull = [](int error) { return error == ENOSPC || error == EDQUOT; };
  // O_EXCL makes the probe fail rather than open an existing file. An existing name is therefore
  // never truncated or written.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (diskFull(errno)) return true;
    // Any error other than a full disk or an existing name, such as a missing folder or a denied
    // permission, means the name cannot be created, so it is invalid.
    if (errno != EEXIST) return false;
    // Never replace what is there: an existing name is valid when it is a file we may write.
    return IsRegularFile(name) && access(name.c_str(), W_OK) == 0;
  }
  static const unsigned char probe[4] = {0x63, 0x00, 0x70, 0x00};
  bool ok = write(fd, probe, sizeof probe) == static_cast<ssize_t>(sizeof probe) || diskFull(errno);
  // close comes first in the expression, so the descriptor is closed even when the write failed. A
  // close error can carry a delayed write failure, so it counts as well.
  ok = (close(fd) == 0 || diskFull(errno)) && ok;
  // The probe file is removed whatever the outcome, so only the answer remains.
  unlink(name.c_str());
  return ok;
}

bool FileExists(const std::string& name) { return !name.empty() && IsRegularFile(name); }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Matching device and inode numbers make hard links, and links to one file, compare equal.
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  // When either name cannot be examined, for instance because it does not exist yet, the names are
  // compared textually after expansion.
  return ExpandFileName(a) == ExpandFileName(b);
}

bool DirectoryExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ExpandFileName(const std::string& name) {
  if (name.empty()) return name;
  std::string full = name;
  if (full.front() != '/') {
    char buffer[PATH_MAX];
    // If getcwd fails the base is empty, and the name becomes "/" followed by the relative name.
    std::string current = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
    full = IncludeTrailingPathDelimiter(current) + full;
  }
  bool trailing = full.back() == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  // The test includes the end (start equal to the size) so that the last element is handled even
  // when it is empty after a trailing slash. Empty elements from repeated slashes and "." elements
  // are dropped. For example, with working folder /home/u, "a/./b/../c" becomes "/home/u/a/c".
  while (start <= full.size()) {
    size_t slash = full.find('/', start);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(start, slash - start);
    if (part == "..") {
      // ".." after a symbolic link leads to the parent of the link's target, not of the link: the
      // elements so far are replaced by the target's real path before one is taken off.
      if (!parts.empty()) {
        std::string prefix;
        for (const std::string& element : parts) prefix += "/" + element;
        struct stat info {};
        char resolved[PATH_MAX];
        // lstat checks whether the path so far is itself a link, and realpath resolves the whole
        // chain before ".." is applied.
        if (lstat(prefix.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
            realpath(prefix.c_str(), resolved) != nullptr) {
          parts.clear();
          std::string target = resolved;
          for (size_t from = 1, to; from < target.size(); from = to + 1) {
            to = target.find('/', from);
            if (to == std::string::npos) to = target.size();
            if (to > from) parts.push_back(target.substr(from, to - from));
          }
        }
        // ".." at the root stays at the root.
        if (!parts.empty()) parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  // A name that reduces to the root returns "/" alone, even when it had a trailing slash.
  if (result.empty()) return "/";
  if (trailing) result += "/";
  return result;
}

std::string ExtractFilePath(const std::string& name) {
  size_t slash = name.rfind('/');
  // The path keeps its trailing slash, and a name without a slash has an empty path.
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  // A dot only counts when it comes after the last slash. The extension includes the dot, so
  // "a.tar.gz" gives ".gz" and ".bashrc" gives the whole name.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(dot);
}

std::string ChangeFileExt(const std::string& name, const std::string& extension) {
  // The current extension is cut off by its length, and "extension" is appended. For example,
  // "a/b.txt" with ".b64" gives "a/b.b64", and a name without an extension simply has it appended.
  return name.substr(0, name.size() - ExtractFileExt(name).size()) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& folder) {
  // Only a name longer than one character loses its slash, so "/" stays the root.
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

}  // namespace scrivet
