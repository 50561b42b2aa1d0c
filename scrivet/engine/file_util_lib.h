#pragma once
// FileUtilLib: the file utilities of the script engine.
#include <string>
#include <vector>

namespace scrivet {

// Turns a folder and a file mask into the list of matching files. Masks: "*" stands for any run of
// characters, "?" for one character, "*.*" for every file; everything else matches itself, letter
// case included. Hidden files are found; folders and other non-regular entries are passed over;
// subfolders are not entered.
class TFileSearchContainer {
 public:
  TFileSearchContainer();
  ~TFileSearchContainer();
  TFileSearchContainer(const TFileSearchContainer&) = delete;
  TFileSearchContainer& operator=(const TFileSearchContainer&) = delete;

  void SetFileSearchCount(int count);
  // Appends folder + "/" + name for each matching file, in the order the file system lists them,
  // adding one to the count for each. An empty folder stands for "/". A missing folder or a mask
  // that matches nothing adds nothing.
  void FindFiles(const std::string& folder, const std::string& mask);

  // Names added by searches since the count was last set; setting it does not empty the list.
  int FFileSearchCount = 0;
  std::vector<std::string> FFileList;
};

// True when `name` matches the wildcard `mask` (rules as above).
bool MaskMatches(const std::string& mask, const std::string& name);

// True when a file of that name can be created: creates it, writes four bytes, closes and deletes
// it. A name that already exists is never touched: the result is then whether it is a file that
// may be written. A disk or quota that is full does not make a name invalid. Raises nothing.
bool FileNameIsValid(const std::string& name);

// True when `name` names an existing regular file (a folder does not count).
bool FileExists(const std::string& name);
// True when `a` and `b` name one file: the same file on disk (also through links), or, when either is
// missing, the same full name.
bool SameFile(const std::string& a, const std::string& b);
// True when `name` names an existing folder.
bool DirectoryExists(const std::string& name);

// `name` made absolute against the current folder, "." and ".." elements resolved by text, except
// that ".." after a symbolic link goes to the parent of the link's target, as the system does.
// A trailing "/" is kept.
std::string ExpandFileName(const std::string& name);
// The folder part of `name` with its trailing "/" ("" when there is none).
std::string ExtractFilePath(const std::string& name);
// The name part of `name` after its last "/".
std::string ExtractFileName(const std::string& name);
// The extension with its "." ("" when none): the text from the last "." after the last "/".
std::string ExtractFileExt(const std::string& name);
// `name` with its extension replaced by `extension` (which includes its "."), or appended.
std::string ChangeFileExt(const std::string& name, const std::string& extension);
// `folder` ending with "/".
std::string IncludeTrailingPathDelimiter(const std::string& folder);
// `folder` without a trailing "/" (the root "/" stays).
std::string ExcludeTrailingPathDelimiter(const std::string& folder);

}  // namespace scrivet
