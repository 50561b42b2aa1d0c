/*
 * Reads and writes the product state file as a sequence of lines: six lists that each end in "$",
 * four folder lines, then name/value pairs ending with the platform pair and the OVERRIDECACHE
 * pair. Loading walks the lines with one shared cursor, so the order of the readList and readLine
 * calls fixes which section fills which field. Saving builds the whole text in memory and passes
 * it to ReplaceFile with a "<path>.dat" companion. The text comes either from the current state
 * or, for an update, from the old file's head up to its folder lines plus the new pairs. Names are
 * compared ignoring ASCII case.
 */
#include "setup/runtime/state_file.h"

#include "setup/platform/environment.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// The line that ends each of the six lists; readList stops a list at the first line equal to it.
constexpr const char* kEndOfList = "$";
constexpr const char* kPlatformName = "DRAV64WOW";
constexpr const char* kOverrideCacheName = "OVERRIDECACHE";

// Only ASCII a to z are folded; other bytes, including 8-bit code-page letters, stay as they are.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool SameName(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// One line of `bytes` starting at `at`: its text and the offset after its break.
struct TLine {
  std::string Text;
  size_t Next = 0;
};

// The break is the first CR or LF, and a CR directly followed by LF counts as one break:
// "ab\r\ncd" at 0 gives Text "ab" and Next 4. With no break left, the rest of the text is the line
// and Next is the size.
TLine LineAt(const std::string& bytes, size_t at) {
  size_t end = bytes.find_first_of("\r\n", at);
  if (end == std::string::npos) return {bytes.substr(at), bytes.size()};
  size_t next = end + 1;
  if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
  return {bytes.substr(at, end - at), next};
}

// A final break ends the last line without adding an empty one, because the loop stops once `at`
// reaches the size: "a\r\n" gives {"a"}, "a\n\n" gives {"a", ""}, and an empty text gives no
// lines.
TStringList SplitLines(const std::string& bytes) {
  TStringList lines;
  size_t at = 0;
  while (at < bytes.size()) {
    TLine line = LineAt(bytes, at);
    lines.push_back(line.Text);
    at = line.Next;
  }
  return lines;
}

// A value's line breaks as "$NEWLINE$" tokens. Lone LF and CR are turned into tokens too: left in
// place they would split the value over two lines and shift every later pair of the file.
std::string OneLine(const std::string& value) {
  // Any CR or LF still present after TextToNewlineTokens becomes a token here, and CR LF yields a
  // single token, so "a\nb\rc" becomes "a$NEWLINE$b$NEWLINE$c".
  std::string text = TextToNewlineTokens(value);
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      result += "$NEWLINE$";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

void AppendLine(std::string& text, const std::string& line) {
  text += line;
  text += "\r\n";
}

void AppendList(std::string& text, const TStringList& list) {
  for (const std::string& line : list) AppendLine(text, line);
  // Every list ends with its "$" line, so an empty list is written as that line alone.
  AppendLine(text, kEndOfList);
}

// Items 11 to 13: the persistent variables, the platform setting and OVERRIDECACHE.
void AppendVariables(std::string& text, const TStateFileTarget& target) {
  // The platform pair and the OVERRIDECACHE pair always come after the persistent pairs and in
  // this order; LoadStateFile relies on that order to keep OVERRIDECACHE out of the persistent
  // names.
  for (const std::string& name : target.PersistentNames) {
    AppendLine(text, name);
    AppendLine(text, OneLine(target.Variables.GetValue(name)));
  }
  AppendLine(text, kPlatformName);
  AppendLine(text, target.PlatformSetting);
  AppendLine(text, kOverrideCacheName);
  AppendLine(text, OneLine(target.Variables.GetValue(kOverrideCacheName)));
}

// The first spelling of a name is kept; a later name that differs only in case is not added.
void AddPersistentName(TStringList& names, const std::string& name) {
  for (const std::string& known : names) {
    if (SameName(known, name)) return;
  }
  names.push_back(name);
}

}  // namespace

// Names, States and Descriptions restart as three parallel one-entry lists. Table is left alone so
// known sizes survive.
void TComponentLists::ResetToPredefined() {
  Names = {kPredefinedComponent};
  States = {"TRUE"};
  Descriptions = {""};
  Deleted.clear();
  Hidden.clear();
  Fixed.clear();
}

std::int64_t TComponentLists::Size(const std::string& name) const {
  // The table is walked in name/size pairs, so a trailing name without a size is never read. The
  // first matching pair decides, even when its size is not a number.
  for (size_t i = 0; i + 1 < Table.size(); i += 2) {
    if (!SameName(Table[i], name)) continue;
    try {
      size_t used = 0;
      std::int64_t size = std::stoll(Table[i + 1], &used);
      // The whole text must be a number: on "12x" stoll uses 2 characters, so the size counts as
      // 0. Text that is not numeric or is out of range throws, which also gives 0.
      return used == Table[i + 1].size() ? size : 0;
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::int64_t TComponentLists::SelectedSize() const {
  std::int64_t total = 0;
  for (size_t i = 0; i < Names.size(); ++i) {
    // A name without a state entry counts as not selected. A deleted name is matched ignoring
    // case, and its size is skipped.
    if (i >= States.size() || !TextToBool(States[i])) continue;
    bool deleted = false;
    for (const std::string& name : Deleted) deleted = deleted || SameName(name, Names[i]);
    if (!deleted) total += Size(Names[i]);
  }
  return total;
}

void LoadStateFile(IEnvironment& environment, const std::string& path, bool merge, bool oldData,
                   TStateFileTarget& target) {
  std::string bytes;
  // A file that cannot be read leaves every target field untouched.
  if (!environment.ReadFile(path, bytes).Ok()) return;
  TStringList lines = SplitLines(bytes);
  size_t at = 0;
  // Both lambdas advance the shared cursor `at`. Past the end, readList gives an empty list and
  // readLine an empty line, so a cut-off file loads what it has.
  auto readList = [&] {
    TStringList list;
    while (at < lines.size() && lines[at] != kEndOfList) list.push_back(lines[at++]);
    if (at < lines.size()) ++at;  // the "$"
    return list;
  };
  auto readLine = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string(); };

  TStringList names = readList();
  TStringList states = readList();
  TStringList deleted = readList();
  TStringList hidden = readList();
  TStringList fixed = readList();
  TStringList table = readList();
  TComponentLists& components = target.Components;
  // Merging takes a saved state only for components that exist now, matching names ignoring case;
  // saved names with no current component are ignored. States is padded with empty entries when it
  // is shorter than Names.
  if (merge) {
    for (size_t i = 0; i < names.size() && i < states.size(); ++i) {
      for (size_t j = 0; j < components.Names.size(); ++j) {
        if (!SameName(components.Names[j], names[i])) continue;
        if (components.States.size() <= j) components.States.resize(j + 1);
        components.States[j] = states[i];
      }
    }
  } else {
    components.Names = names;
    components.States = states;
    components.Descriptions.assign(names.size(), "");
  }
  // These three lists are replaced in both modes.
  components.Deleted = deleted;
  components.Hidden = hidden;
  components.Fixed = fixed;
  // The table is replaced only on a plain load; merging and old-data mode keep the sizes already
  // known.
  if (!merge && !oldData) components.Table = table;

  TVariableManager& variables = target.Variables;
  variables.DefineVariable("TARGETDIR", readLine(), kReasonLoadComponents);
  variables.DefineVariable("ALLUSERS", readLine(), kReasonLoadComponents);
  variables.DefineVariable("STARTMENU", readLine(), kReasonLoadComponents);
  // The fourth folder line is always read so that the cursor moves on to the first variable name,
  // but only a plain load records it.
  std::string dataFolder = readLine();
  if (!merge) target.RecordedDataFolder = dataFolder;

  // A pair named DRAV64WOW sets the platform and marks the next pair (OVERRIDECACHE in files
  // written here) as defined but not persistent; every other pair also makes its name persistent.
  bool afterPlatform = false;
  while (at < lines.size()) {
    std::string name = readLine();
    std::string value = readLine();
    if (SameName(name, kPlatformName)) {
      target.PlatformSetting = value;
      afterPlatform = true;
      continue;
    }
    if (!afterPlatform) AddPersistentName(target.PersistentNames, name);
    afterPlatform = false;
    // Values are defined exactly as stored; nothing here turns "$NEWLINE$" tokens back into line
    // breaks.
    variables.DefineVariable(name, value, kReasonLoadComponents);
  }
}

TStatus SaveStateFile(IEnvironment& environment, const std::string& path, bool omitDataFolder, bool full,
                      TStateFileTarget& target) {
  std::string text;
  if (full) {
    const TComponentLists& components = target.Components;
    AppendList(text, components.Names);
    AppendList(text, components.States);
    AppendList(text, components.Deleted);
    AppendList(text, components.Hidden);
    AppendList(text, components.Fixed);
    AppendList(text, components.Table);
    AppendLine(text, OneLine(target.Variables.GetValue("TARGETDIR")));
    AppendLine(text, OneLine(target.Variables.GetValue("ALLUSERS")));
    AppendLine(text, OneLine(target.Variables.GetValue("STARTMENU")));
    AppendLine(text, omitDataFolder ? std::string() : target.DataFolder);
  } else {
    std::string old;
    // An update without an existing file returns success and writes nothing.
    if (!IsFile(environment, path)) return {};
    TStatus read = environment.ReadFile(path, old);
    if (!read.Ok()) return read;
    // Keep everything up to the sixth "$" line and the four folder lines after it, as it is.
    size_t at = 0;
    int terminators = 0;
    int folderLines = 0;
    // Six "$" lines are counted first, then four more lines are taken whatever they hold, and the
    // loop stops after the fourth with `at` on the first variable name. Because the head is cut
    // from the raw bytes, its old break style is kept; a file shorter than this is kept whole.
    while (at < old.size() && folderLines < 4) {
      TLine line = LineAt(old, at);
      if (terminators < 6) {
        if (line.Text == kEndOfList) ++terminators;
      } else {
        ++folderLines;
      }
      at = line.Next;
    }
    text = old.substr(0, at);
    // If the kept head ends without a break (a cut-off old file), one CR LF is added so that the
    // first new name starts its own line.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
  }
  AppendVariables(text, target);
  // ReplaceFile's status is returned unchanged; the tests expect a full disk to report NoSpace
  // with the companion file's path in the message.
  return environment.ReplaceFile(path, text, path + ".dat");
}

TStringList ReadLines(IEnvironment& environment, const std::string& path) {
  std::string bytes;
  // A missing or unreadable file gives an empty list, the same as an empty file.
  if (!environment.ReadFile(path, bytes).Ok()) return {};
  return SplitLines(bytes);
}

TStatus WriteLines(IEnvironment& environment, const std::string& path, const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) AppendLine(text, line);
  // Every line, the last one too, gets CR LF, and an empty list writes an empty file.
  return environment.WriteFile(path, text);
}

}  // namespace setup
