/*
 * Adds a line to a text file in one of two ways: by appending, when the file is still exactly as
 * this writer last left it, or by reading all lines, placing the new one and saving the whole text
 * over the file through a temporary file. Write chooses between the two, CanAppend compares the
 * stored file facts with the current ones, and Remember records those facts after each successful
 * write together with whether the file is in the form a save produces.
 */
#include "setup/interpreter/text_file_writer.h"

#include <vector>

#include "setup/script/translation_tables.h"

namespace setup {
namespace {

// A line that reads back as itself: no line break or NUL in it, and, as the file's first line,
// not beginning like a byte-order mark.
bool ReadsBackAsItself(const std::string& line, bool first) {
  // A CR, LF or NUL would split or change the line when it is read back, so such a line leaves the
  // file out of saved form.
  if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  if (!first) return true;
  // Only the first line can be taken for a UTF-8 or UTF-16 byte-order mark, which reading would
  // strip.
  return line.compare(0, 3, "\xEF\xBB\xBF") != 0 && line.compare(0, 2, "\xFF\xFE") != 0 &&
         line.compare(0, 2, "\xFE\xFF") != 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool TTextFileWriter::CanAppend(IEnvironment& environment, const std::string& path) const {
  // Appending needs the same path string and an unchanged device, node, size and both timestamps;
  // any other change to the file forces a full rewrite.
  if (!FValid || path != FPath) return false;
  const TFileInfo info = environment.FileInfo(path);
  return info.Kind == TFileKind::File && info.Device == FInfo.Device && info.Node == FInfo.Node &&
         info.Size == FInfo.Size && info.ModifiedNanoseconds == FInfo.ModifiedNanoseconds &&
         info.ChangedNanoseconds == FInfo.ChangedNanoseconds;
}

void TTextFileWriter::Remember(IEnvironment& environment, const std::string& path, bool savedForm) {
  FInfo = environment.FileInfo(path);
  FValid = savedForm && FInfo.Kind == TFileKind::File;
  FPath = path;
}

TStatus TTextFileWriter::Write(IEnvironment& environment, const std::string& path, const std::string& line,
                               bool atTop) {
  if (!atTop && CanAppend(environment, path)) {
    // The line is the file's first line only when the file was empty, so only then does the
    // byte-order-mark check apply.
    const bool wasEmpty = FInfo.Size == 0;
    // Clearing FValid before appending means a failed append, which leaves FInfo stale, can only
    // be followed by a rewrite.
    FValid = false;
    const TStatus appended = environment.AppendFile(path, line + "\r\n");
    if (appended.Ok()) Remember(environment, path, ReadsBackAsItself(line, wasEmpty));
    return appended;
  }
  FValid = false;
  return Rewrite(environment, path, line, atTop);
}

TStatus TTextFileWriter::Rewrite(IEnvironment& environment, const std::string& path, const std::string& line,
                                 bool atTop) {
  // Through a link the file it points at is saved, and the link stays.
  std::string target = path;
  // Following the link by hand puts the temporary file beside the target and replaces the target,
  // so the link stays; if resolving fails, the link path itself is used.
  if (environment.FileInfo(path, false).Kind == TFileKind::Link) {
    std::string resolved;
    if (environment.ResolvePath(path, resolved).Ok()) target = resolved;
  }
  const TFileInfo info = environment.FileInfo(target);

  std::vector<std::string> lines;
  if (info.Kind == TFileKind::File) {
    std::string bytes;
    const TStatus read = environment.ReadFile(target, bytes);
    if (!read.Ok()) return read;
    // Splitting the lines as the reader does means the rewrite ends every line with CR LF.
    lines = TextLinesOf(std::move(bytes), std::string());
  }
  if (atTop) {
    lines.insert(lines.begin(), line);
  } else {
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& each : lines) text += each + "\r\n";

  if (info.Kind != TFileKind::File) {
    // Nothing to keep: a new file (or what the system makes of writing to a folder or a device).
    const TStatus written = environment.WriteFile(target, text, 0666);
    if (!written.Ok()) return written;
  } else {
    std::string temporary;
    // The temporary file is created in the target's own folder, with a name starting from the
    // target's name plus ".saving".
    TStatus status =
        CreateUniqueFile(environment, FolderOf(target), NameOf(target) + ".saving", "", temporary);
    // Owner write is added to the old permissions, so a read-only file can still be replaced and
    // is writable by its owner afterwards.
    if (status.Ok()) status = environment.SetPermissions(temporary, info.Permissions | 0200);
    if (status.Ok()) status = environment.ReplaceFile(target, text, temporary);
    if (!status.Ok()) {
      // On failure the temporary file, if one was created, is removed and the original is left as
      // it was.
      if (!temporary.empty()) environment.RemoveFile(temporary);
      return status;
    }
  }
  // lines is never empty here because the new line was just added; Remember is given path, not
  // target, so later CanAppend checks compare against the path callers pass.
  Remember(environment, path, ReadsBackAsItself(line, false) && ReadsBackAsItself(lines.front(), true));
  return {};
}

}  // namespace setup
