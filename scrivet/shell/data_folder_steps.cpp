/*
 * Performs the data-folder dialog's work with POSIX calls and std::filesystem. Run picks between
 * listing the common data folder and a migration chain whose steps each add a Confirmed or
 * Abnormal Termination line and return whether to go on. FilesCopied checks each copy with
 * FilesIdentical and FilesRemoved calls DeleteTree; both throw EInOutError built from errno by
 * RaiseLastOSError.
 */
#include "scrivet/shell/data_folder_steps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

namespace fs = std::filesystem;

// Prefixes of the result lines; their trailing spaces separate them from the message that follows.
const char* const Confirmed = "Confirmed.  ";
const char* const AbnormalTermination = "Abnormal Termination.  ";

// Takes errno as it is at the call, so it must follow the failing call directly, before anything
// can overwrite it.
[[noreturn]] void RaiseLastOSError(const std::string& path) {
  RaiseInOutError("File access error", path, errno);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string ReadWhole(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) RaiseLastOSError(path);
  // A folder passes stat, so it is rejected here with EISDIR; a subfolder in the legacy folder
  // therefore makes FilesCopied throw.
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    RaiseLastOSError(path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseLastOSError(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() means a read error; reaching the end of the file is expected.
  if (in.bad()) RaiseLastOSError(path);
  return content;
}

void MakeOwnerWritable(const std::string& path, const struct stat& info) {
  if ((info.st_mode & S_IWUSR) != 0) return;
  // Keeps the other permission bits and adds owner write; a folder such as one at 0555 needs it
  // before its entries can be unlinked.
  if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) RaiseLastOSError(path);
}

void DeleteTreeBelow(const std::string& folder, bool removeFolder) {
  struct stat info {};
  // lstat, not stat, so a link to a folder is seen as a link and removed instead of entered.
  if (::lstat(folder.c_str(), &info) != 0) RaiseLastOSError(folder);
  MakeOwnerWritable(folder, info);
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    errno = error.value();
    RaiseLastOSError(folder);
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string path = entry.path().string();
    struct stat entryInfo {};
    if (::lstat(path.c_str(), &entryInfo) != 0) RaiseLastOSError(path);
    if (S_ISDIR(entryInfo.st_mode)) {
      DeleteTreeBelow(path, true);
    } else {
      // chmod would follow a link and change its target, so links are unlinked as they are.
      if (!S_ISLNK(entryInfo.st_mode)) MakeOwnerWritable(path, entryInfo);
      if (::unlink(path.c_str()) != 0) RaiseLastOSError(path);
    }
  }
  // removeFolder is false only for the folder DeleteTree was given when that is the root; every
  // subfolder is removed.
  if (removeFolder && ::rmdir(folder.c_str()) != 0) RaiseLastOSError(folder);
}

}  // namespace

bool FilesIdentical(const std::string& first, const std::string& second) {
  return ReadWhole(first) == ReadWhole(second);
}

void DeleteTree(const std::string& folder) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(folder, error);
  if (error) canonical = folder;
  // For example "/" equals its root path and is only emptied, while any deeper path is removed
  // too; a path that cannot be resolved is compared as given.
  const bool isRoot = canonical == canonical.root_path();
  DeleteTreeBelow(folder, !isRoot);
}

TDataFolderSteps::TDataFolderSteps(std::string applicationPath, std::string commonDataPath,
                                   std::function<void(const std::string&)> addLine,
                                   std::function<void(const std::string&)> setCaption)
    : FApplicationPath(std::move(applicationPath)),
      FCommonDataPath(std::move(commonDataPath)),
      FAddLine(std::move(addLine)),
      FSetCaption(std::move(setCaption)) {}

void TDataFolderSteps::Run() {
  if (IsFolder(FCommonDataPath)) {
    ShowDataFiles();
  } else {
    ProcessLegacyDataFiles();
  }
}

void TDataFolderSteps::ShowDataFiles() {
  DataModule_Debug().TraceBegin("TForm_AboutData.ShowDataFiles");
  FSetCaption(std::string(" Data Directory ") + "Contents ");
  std::error_code error;
  // Listing stops at the first iteration error without throwing; lines added so far stay.
  for (fs::directory_iterator it(FCommonDataPath, error), end; !error && it != end;
       it.increment(error)) {
    FAddLine(FCommonDataPath + it->path().filename().string());
  }
  DataModule_Debug().TraceEnd();
}

void TDataFolderSteps::ProcessLegacyDataFiles() {
  DataModule_Debug().TraceBegin("TForm_AboutData.ProcessLegacyDataFiles");
  FSetCaption(std::string(" Data Directory ") + "Migration ");
  // && runs each step only after the previous one succeeded; with no legacy folder the chain ends
  // after one line and creates nothing.
  if (CheckForLegacyPath() && ForceDesiredPath() && FilesCopied()) FilesRemoved();
  DataModule_Debug().TraceEnd();
}

bool TDataFolderSteps::CheckForLegacyPath() {
  DataModule_Debug().TraceBegin("TForm_AboutData.CheckForLegacyPath");
  const bool exists = IsFolder(LegacyPath());
  if (exists) {
    FAddLine(std::string(Confirmed) + "Legacy Data Path Exists." + "  " + LegacyPath());
  } else {
    FAddLine(std::string(AbnormalTermination) + "Legacy Data Path Does Not Exist." + "  " +
             LegacyPath());
  }
  DataModule_Debug().TraceEnd();
  return exists;
}

bool TDataFolderSteps::ForceDesiredPath() {
  DataModule_Debug().TraceBegin("TForm_AboutData.ForceDesiredPath");
  std::error_code error;
  // The error is not checked; success is judged by IsFolder afterwards, so a folder that already
  // existed counts as built.
  fs::create_directories(FCommonDataPath, error);
  const bool built = IsFolder(FCommonDataPath);
  if (built) {
    FAddLine(std::string(Confirmed) + FCommonDataPath + " path built successfully.");
  } else {
    FAddLine(std::string(AbnormalTermination) + FCommonDataPath + " path build failed.");
  }
  DataModule_Debug().TraceEnd();
  return built;
}

bool TDataFolderSteps::FilesCopied() {
  DataModule_Debug().TraceBegin("TForm_AboutData.FilesCopied");
  int mismatches = 0;
  std::error_code error;
  for (fs::directory_iterator it(LegacyPath(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string source = LegacyPath() + name;
    const std::string target = FCommonDataPath + name;
    std::error_code copyError;
    // Copy errors are not checked here; the comparison below catches a differing target and throws
    // when the target cannot be read.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, copyError);
    if (OnEntryCopied) OnEntryCopied(source);
    // Every entry is still copied and compared after a mismatch; the count only decides the final
    // line.
    if (!FilesIdentical(source, target)) ++mismatches;
  }
  if (error) {
    errno = error.value();
    RaiseLastOSError(LegacyPath());
  }
  const bool copied = mismatches == 0;
  if (copied) {
    FAddLine(std::string(Confirmed) + "Files copied successfully.");
  } else {
    FAddLine(std::string(AbnormalTermination) + "File copy failed.");
  }
  DataModule_Debug().TraceEnd();
  return copied;
}

bool TDataFolderSteps::FilesRemoved() {
  DataModule_Debug().TraceBegin("TForm_AboutData.FilesRemoved");
  // DeleteTree throws on any failed call, so reaching the next line means the folder is gone;
  // hence the constant true.
  DeleteTree(LegacyPath());
  FAddLine(std::string(Confirmed) + "Files and Directory removed successfully.");
  DataModule_Debug().TraceEnd();
  return true;
}

}  // namespace scrivet
