/*
 * Runs one TOKENFOUND or TOKENNOTFOUND command; every text and switch that differs between the two
 * comes from the kind given at construction. Execute calls the steps in a fixed order: it checks
 * the switch names, then their values, reads the tokens, lists the file named by "-s", lets each
 * listed file narrow the token list, and writes the metrics file. Each step leaves its result in
 * members that later steps read. A refused parameter shows a warning box and ends the run before
 * anything is read or written.
 */
#include "scrivet/engine/process_token_report.h"

#include <dirent.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "scrivet/engine/date_format.h"
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/engine/file_util_lib.h"
#include "scrivet/engine/string_util.h"
#include "scrivet/engine/text_file.h"
#include "scrivet/engine/token_matcher.h"
#include "scrivet/platform/clock.h"
#include "scrivet/platform/out_of_memory_error.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

const std::string kQuote = "\"";
const std::string kCrLf = "\r\n";

TDataModule_Debug& Trace() { return DataModule_Debug(); }

// Searched files are read in blocks of this size; the automaton runs on eight stretches of each.
constexpr size_t kSearchBlockSize = size_t{8} << 20;

}  // namespace

// FClock starts as the system clock; a SetClock call made before Execute fixes the run date
// instead.
TProcessTokenReport::TProcessTokenReport(const TTokenReportKind& kind, TParametersList& parameters,
                                         TEngineContext& context)
    : FKind(kind), FParametersList(parameters), FContext(context), FClock(&SystemClock()) {
  Trace().TraceBegin(TraceName("Create"));
  Trace().TraceEnd();
}

TProcessTokenReport::~TProcessTokenReport() {
  Trace().TraceBegin(TraceName("Destroy"));
  FStringTokens.Clear();
  FListOfFiles.clear();
  FLogLines.clear();
  Trace().TraceEnd();
}

// For the TOKENFOUND kind, "Execute" gives "TProcessTokenFound.Execute".
std::string TProcessTokenReport::TraceName(const char* method) const {
  return std::string(FKind.ClassName) + "." + method;
}

void TProcessTokenReport::Execute() {
  Trace().TraceBegin(TraceName("Execute"));
  // Authentication runs only if validation passed, so the checks show at most one warning box; a
  // refused run just returns.
  if (ParametersValidate() && ParametersAuthenticate()) {
    try {
      SetListOfTokens();
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Not enough memory to read the tokens of \"" + FParametersList.Values("-t") + "\".");
    }
    SetListOfFiles();
    // Only memory failures are translated here; an EInOutError from reading or writing a file
    // passes through, and because LogOutput comes last, no metrics file is written then.
    try {
      TraverseFiles();
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Not enough memory to search for " + std::to_string(FStringTokens.Count()) +
                         " tokens at once.");
    } catch (const std::length_error&) {
      throw EOutOfMemory("Not enough memory to search for " + std::to_string(FStringTokens.Count()) +
                         " tokens at once.");
    }
    LogOutput();
  }
  Trace().TraceEnd();
}

// Checks names only: every entry must be "-t", "-s" or "-o", and there must be three of them.
// Repeats pass this check: "-t", "-t", "-s" counts as three, which leaves the missing "-o" to
// ParametersAuthenticate.
bool TProcessTokenReport::ParametersValidate() {
  Trace().TraceBegin(TraceName("ParametersValidate"));
  Trace().cscDebugBox1().AddLine("FParametersList.Count=" + std::to_string(FParametersList.Count()));
  int known = 0;
  int foreign = 0;
  std::string listing;
  for (int i = 0; i < FParametersList.Count(); ++i) {
    std::string name = FParametersList.Names(i);
    if (name == "-t" || name == "-s" || name == "-o") {
      ++known;
    } else {
      ++foreign;
    }
    // The box quotes every raw entry, each ended by CR LF.
    listing += FParametersList.Strings(i) + kCrLf;
  }
  bool valid = known == 3 && foreign == 0;
  if (!valid) {
    FContext.MessageBox.Show(
        TMessageKind::Warning,
        "The " + kQuote + FKind.CommandName + kQuote + " command on line " + std::to_string(ScriptLineNumber) +
            " must contain three parameters; " + kCrLf + "    1) Token or file name of tokens" + kCrLf +
            "    2) File or file names to search for tokens in" + kCrLf + "    3) Metrics output File" + kCrLf +
            kCrLf + "The following are all the parameters found..." + kCrLf + listing);
  }
  Trace().TraceEnd();
  return valid;
}

// Each flag starts false and is set only where its switch appears, so an absent switch is reported
// like a bad value. All failures share one box, in the order -t, -s, -o.
bool TProcessTokenReport::ParametersAuthenticate() {
  Trace().TraceBegin(TraceName("ParametersAuthenticate"));
  Trace().cscDebugBox1().AddLine("FParametersList.Count=" + std::to_string(FParametersList.Count()));
  bool tokenGood = false;
  bool searchGood = false;
  bool outputGood = false;
  for (int i = 0; i < FParametersList.Count(); ++i) {
    std::string name = FParametersList.Names(i);
    if (name == "-t") {
      std::string value = FParametersList.Values("-t");
      // A value that names no file fails when TrimControl leaves nothing of it; " \t " is refused.
      tokenGood = FileExists(value) || !TrimControl(value).empty();
    } else if (name == "-s") {
      // Must be an existing file; a mask such as "*.txt" fails unless a file has that very name.
      searchGood = FileExists(FParametersList.Values("-s"));
    } else if (name == "-o") {
      std::string value = FParametersList.Values("-o");
      outputGood = FileExists(value) || FileNameIsValid(value);
    }
  }
  // A switch that stands twice (written "-t a -tb") leaves another one out; the missing one is
  // reported with its empty value.
  std::string tokenReport, searchReport, outputReport;
  if (!tokenGood) {
    tokenReport = "The token to find is not present or the file of tokens does not exist.  Value given: " + kQuote +
                  FParametersList.Values("-t") + kQuote + kCrLf;
  }
  if (!searchGood) {
    searchReport = "The file(s) to search for tokens in does(do) not exist.  Value given: " + kQuote +
                   FParametersList.Values("-s") + kQuote + kCrLf;
  }
  if (!outputGood) {
    outputReport = "The metrics output file name is not valid for this operating system.  Value given: " + kQuote +
                   FParametersList.Values("-o") + kQuote + kCrLf;
  }
  bool valid = tokenGood && searchGood && outputGood;
  if (!valid) {
    FContext.MessageBox.Show(TMessageKind::Warning, "The " + kQuote + FKind.CommandName + kQuote +
                                                        " command has invalid parameter(s)..." + kCrLf + kCrLf +
                                                        tokenReport + searchReport + outputReport);
  }
  Trace().TraceEnd();
  return valid;
}

// A value that names an existing file gives one token per line; any other value is itself the one
// token, unless TrimControl leaves nothing of it. FTokenCount is taken after RemoveEmpty and
// before any search, and it is the "Tokens:" figure.
void TProcessTokenReport::SetListOfTokens() {
  Trace().TraceBegin(TraceName("SetListOfTokens"));
  std::string value = FParametersList.Values("-t");
  FStringTokens.Clear();
  if (FileExists(value)) {
    FStringTokens.AddAll(ReadTextFileLines(value, FContext.Files()));
  } else if (!TrimControl(value).empty()) {
    FStringTokens.AddAll({value});
  }
  FStringTokens.RemoveEmpty();
  FTokenCount = FStringTokens.Count();
  Trace().TraceEnd();
}

// The TOKENNOTFOUND kind processes pending messages on each call and is not traced; the other kind
// traces every call.
bool TProcessTokenReport::IsFileOnly(const std::string& fullName) {
  if (FKind.PumpWhileSearching) {
    FContext.Pump.ProcessMessages();
    return FileExists(fullName);
  }
  Trace().TraceBegin(TraceName("IsFileOnly"));
  bool file = FileExists(fullName);
  Trace().TraceEnd();
  return file;
}

// "-s" is made absolute and split into folder and name, and only the directory entry spelled
// exactly like that name is kept, if IsFileOnly accepts it. The list therefore holds one file or
// none; it also holds none when the folder cannot be opened. The busy cursor covers only this
// listing.
void TProcessTokenReport::SetListOfFiles() {
  Trace().TraceBegin(TraceName("SetListOfFiles"));
  std::string search = ExpandFileName(FParametersList.Values("-s"));
  Trace().cscDebugBox1().AddLine("Input Value =>" + search + "<");
  FListOfFiles.clear();
  std::string folder = ExtractFilePath(search);
  std::string mask = ExtractFileName(search);
  {
    TBusyCursorScope busy(FContext.BusyCursor);
    // closedir runs on every way out of the scope, an exception from IsFileOnly included.
    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    if (directory) {
      while (dirent* entry = readdir(directory.get())) {
        std::string name = entry->d_name;
        // "-s" names one existing file. Its name part is taken literally, not as a mask: a Linux file
        // name may hold "*" or "?", and such a file must not bring its look-alikes into the search.
        if (name != mask) continue;
        if (IsFileOnly(folder + name)) FListOfFiles.push_back(folder + name);
      }
    }
  }
  // With zero files, TraverseFiles narrows nothing and every token is reported.
  FSearchedFileCount = static_cast<int>(FListOfFiles.size());
  Trace().TraceEnd();
}

// Each file narrows FStringTokens, and the next file is matched against what remains, so the
// result is what every file in turn kept.
void TProcessTokenReport::TraverseFiles() {
  Trace().TraceBegin(TraceName("TraverseFiles"));
  std::function<void()> pump;
  // Left empty for the TOKENFOUND kind, which then also skips the call after each file.
  if (FKind.PumpWhileSearching) pump = [this] { FContext.Pump.ProcessMessages(); };
  for (const std::string& file : FListOfFiles) {
    std::vector<bool> found;
    {
      // The file is read block by block: a searched file is never held whole, and one that another
      // program shortens meanwhile is reported as a read error.
      TTextBlockReader reader(file, FContext.Files(), kSearchBlockSize);
      // Built afresh for each file from the list that the earlier files left; the one state from
      // Start is handed to every Scan of this file.
      TTokenMatcher matcher(FStringTokens.Items());
      TTokenMatcher::TState state = matcher.Start();
      for (std::string_view block = reader.Next(); !block.empty(); block = reader.Next()) {
        matcher.Scan(block, found, state, pump);
        // Once AllFound reports true, the rest of the file is not read.
        if (matcher.AllFound()) break;
      }
      // Gives one flag per token, with any added flags false, so a token the scan never marked
      // counts as not contained.
      found.resize(static_cast<size_t>(FStringTokens.Count()), false);
    }
    // After this line, true means keep. For TOKENNOTFOUND, a file holding beta but not zeta marks
    // beta true and zeta false; the flip drops beta and keeps zeta.
    if (!FKind.KeepContained) found.flip();
    // Retain runs after the block has ended, when the matcher built from the list is gone.
    FStringTokens.Retain(found);
    if (pump) pump();
  }
  Trace().TraceEnd();
}

// "Tokens:" shows the count before the search, and the kind's count line shows the tokens left.
// The ten header lines are followed by one "N) token" line per token; all of them are kept in
// FLogLines and written to "-o".
void TProcessTokenReport::LogOutput() {
  Trace().TraceBegin(TraceName("LogOutput"));
  int remaining = FStringTokens.Count();
  Trace().cscDebugBox1().AddLine("FStringTokens.Count = " + std::to_string(remaining));
  const std::string dashes(79, '-');
  FLogLines.clear();
  FLogLines.push_back("");
  FLogLines.push_back(dashes);
  FLogLines.push_back("Run Date/Time:  " + DateTimeToStr(FClock->Now()));
  FLogLines.push_back("Tokens:  " + std::to_string(FTokenCount));
  FLogLines.push_back("Searched Files:  " + std::to_string(FSearchedFileCount));
  FLogLines.push_back(std::string(FKind.CountLabel) + std::to_string(remaining));
  FLogLines.push_back(dashes);
  FLogLines.push_back("");
  FLogLines.push_back(FKind.ListHeading);
  FLogLines.push_back(std::string(static_cast<size_t>(FKind.HeadingRuleLength), '='));
  for (int i = 0; i < remaining; ++i) FLogLines.push_back(std::to_string(i + 1) + ") " + FStringTokens.Strings(i));
  WriteTextFileLines(FParametersList.Values("-o"), FLogLines, FContext.Files());
  Trace().TraceEnd();
}

}  // namespace scrivet
