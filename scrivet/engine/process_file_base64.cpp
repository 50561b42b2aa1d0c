/*
 * Converts files to or from Base64 for one parsed script line, with the direction chosen by a
 * TBase64Direction. Execute runs five checks in order and stops at the first that fails: switch
 * names, switch values, the -o/-e combination, whether an output would be its own input, and
 * whether two inputs would share one output. The value checks fill the file search's list and set
 * the three output flags that OutputNameFor reads. The last two checks and SetOutputFileName all
 * name outputs through that one function, so the name that is checked is the name that gets
 * written. Each method brackets its work in a trace begin and end.
 */
#include "scrivet/engine/process_file_base64.h"

#include <map>

#include <sys/stat.h>

#include "scrivet/engine/base64_file.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

const std::string kQuote = "\"";
const std::string kCrLf = "\r\n";

// Every trace in this file goes through the one debug data module.
TDataModule_Debug& Trace() { return DataModule_Debug(); }

// The folder part of `name` without its trailing "/"; the root stays "/".
std::string ExtractFileDir(const std::string& name) {
  // For "/d/data/report.pdf" the path is "/d/data/" and the result "/d/data". A bare file name has
  // an empty path and gives "".
  std::string path = ExtractFilePath(name);
  return path.empty() ? path : ExcludeTrailingPathDelimiter(path);
}

// The output name for `input` under the line's rules.
std::string OutputNameFor(const std::string& input, bool outputIsFolder, bool outputIsFile, bool extensionGiven,
                          const std::string& output, const std::string& extension) {
  // An output folder keeps the input's file name: "out" with "/d/data/report.pdf" gives
  // "out/report.pdf", or "out/report.b64" with the extension "b64".
  if (outputIsFolder) {
    std::string name = IncludeTrailingPathDelimiter(output) + ExtractFileName(input);
    return extensionGiven ? ChangeFileExt(name, "." + extension) : name;
  }
  // A single output file is accepted only with fewer than two inputs and without -e, so this fixed
  // name is never given to two inputs.
  if (outputIsFile) return output;
  if (extensionGiven) return ChangeFileExt(input, "." + extension);
  // Without -o and -e the suffix goes before the extension: "report.pdf" becomes
  // "report_base64.pdf", and "noext", whose extension is empty, becomes "noext_base64".
  std::string fileExtension = ExtractFileExt(input);
  return input.substr(0, input.size() - fileExtension.size()) + "_base64" + fileExtension;
}

}  // namespace

// Trace names read "<ClassName>.Create". The file search container lives as long as the processor.
TProcessFileBase64::TProcessFileBase64(const TBase64Direction& direction, TParametersList& parameters,
                                       TEngineContext& context)
    : FDirection(direction), FParametersList(parameters), FContext(context) {
  Trace().TraceBegin(TraceName("Create"));
  FFileSearch = std::make_unique<TFileSearchContainer>();
  Trace().TraceEnd();
}

TProcessFileBase64::~TProcessFileBase64() {
  Trace().TraceBegin(TraceName("Destroy"));
  // Freed inside the Destroy trace so that trace brackets the release; the Destroy end is then the
  // processor's last trace line.
  FFileSearch.reset();
  Trace().TraceEnd();
}

std::string TProcessFileBase64::TraceName(const char* method) const {
  return std::string(FDirection.ClassName) + "." + method;
}

// Each entry is followed by CR LF. An empty list gives "", and that empty text is still shown.
std::string TProcessFileBase64::Listing() const {
  std::string listing;
  for (int i = 0; i < FParametersList.Count(); ++i) listing += FParametersList.Strings(i) + kCrLf;
  return listing;
}

void TProcessFileBase64::Execute() {
  Trace().TraceBegin(TraceName("Execute"));
  // The && chain short-circuits, so a failed check shows its own warning and no later check runs.
  // Nothing is written unless all five pass.
  if (ValidateParameters() && AuthenticateParameters() && SequenceParameters() && OutputsSpareInputs() &&
      OutputsAreDistinct()) {
    // Inputs are converted in the order the file search listed them. Each input's names must be
    // set before ConvertFile, which writes to FOutputFileName.
    const std::vector<std::string> inputs = FFileSearch->FFileList;
    for (const std::string& input : inputs) {
      SetInputFileName(input);
      SetOutputFileName();
      ConvertFile(input);
    }
  }
  Trace().TraceEnd();
}

bool TProcessFileBase64::ValidateParameters() {
  Trace().TraceBegin(TraceName(FDirection.ValidateName));
  int known = 0;
  int foreign = 0;
  for (int i = 0; i < FParametersList.Count(); ++i) {
    std::string name = FParametersList.Names(i);
    // Names are compared exactly here, so "-I" counts as foreign even though Values would find it.
    // A repeated switch counts once per entry.
    if (name == "-i" || name == "-o" || name == "-e") {
      ++known;
    } else {
      ++foreign;
    }
  }
  std::string listing = Listing();
  // The listing is always shown first, whether or not the line passes.
  FContext.MessageBox.Show(TMessageKind::Information, listing);
  // One known switch is enough, so a line with only -o passes here; it later converts nothing
  // because no input was searched.
  bool valid = known >= 1 && foreign == 0;
  if (!valid) {
    std::string command = kQuote + FDirection.CommandName + kQuote;
    FContext.MessageBox.Show(
        TMessageKind::Warning,
        "The " + command +
            " command must contain at least one parameter and the following three are the only acceptable: " + kCrLf +
            kCrLf + "    1) " + kQuote + "-i" + kQuote + " - File(s) to " + FDirection.Verb + "." + kCrLf +
            "    2) " + kQuote + "-o" + kQuote + " (optional) - An existing output path to write the " +
            FDirection.Participle + " file(s) into." + kCrLf + "    3) " + kQuote + "-e" + kQuote +
            " (optional) - A new extension (without the leading " + kQuote + "." + kQuote + ") to give the " +
            FDirection.Participle + " file(s) unless -o is a single file." + kCrLf + kCrLf +
            "The following are all the parameters and/or values found: " + kCrLf + listing);
  }
  Trace().TraceEnd();
  return valid;
}

bool TProcessFileBase64::AuthenticateParameters() {
  Trace().TraceBegin(TraceName(FDirection.AuthenticateName));
  // Switches are taken in this fixed order, not line order, so the input list already exists when
  // AuthenticateOutput counts it. Each entry of a repeated switch is tested again, and a later
  // failing entry's report replaces an earlier one.
  for (const char* name : {"-i", "-o", "-e"}) {
    for (int i = 0; i < FParametersList.Count(); ++i) {
      if (FParametersList.Names(i) != name) continue;
      std::string value = FParametersList.ValueFromIndex(i);
      if (name[1] == 'i') AuthenticateInput(value);
      if (name[1] == 'o') AuthenticateOutput(value);
      if (name[1] == 'e') AuthenticateExtension(value);
    }
  }
  // Every test that ran must have passed, and at least one must have run.
  bool valid = FValueTestsPassed == FValueTestsRun && FValueTestsPassed > 0;
  if (!valid) {
    // The three reports are joined as input, output, extension. A report that was never set adds
    // nothing, so only failed values appear.
    FContext.MessageBox.Show(TMessageKind::Warning, "The " + kQuote + FDirection.CommandName + kQuote +
                                                        " command has invalid parameter(s)..." + kCrLf + kCrLf +
                                                        FInputReport + FOutputReport + FExtensionReport);
  }
  Trace().TraceEnd();
  return valid;
}

void TProcessFileBase64::AuthenticateInput(const std::string& value) {
  Trace().TraceBegin(TraceName("AuthenticateInput"));
  ++FValueTestsRun;
  // Relative values are taken from the current folder.
  std::string full = ExpandFileName(value);
  // A name ending in the path delimiter has an empty file-name part; if it names an existing
  // folder, that folder is searched with "*.*" and the test passes whatever the count. Anything
  // else, including a folder written without its trailing delimiter, is split into a folder and a
  // mask.
  if (!full.empty() && ExtractFileName(full).empty() && DirectoryExists(full)) {
    ++FValueTestsPassed;
    FFileSearch->FindFiles(full, "*.*");
  } else {
    // The count is reset so that only the matches of this mask decide the test.
    FFileSearch->SetFileSearchCount(0);
    FFileSearch->FindFiles(ExtractFilePath(full), ExtractFileName(full));
    if (FFileSearch->FFileSearchCount == 0) {
      FInputReport = std::string("The name of input file(s) to ") + FDirection.Verb +
                     " is not valid or does not exist.  Value given: " + kQuote + value + kQuote + kCrLf + kCrLf;
    } else {
      ++FValueTestsPassed;
    }
  }
  Trace().TraceEnd();
}

void TProcessFileBase64::AuthenticateOutput(const std::string& value) {
  Trace().TraceBegin(TraceName("AuthenticateOutput"));
  ++FValueTestsRun;
  size_t inputs = FFileSearch->FFileList.size();
  // An existing folder is accepted with or without a trailing delimiter.
  if (DirectoryExists(value)) {
    ++FValueTestsPassed;
    FOutputIsFolder = true;
  } else if (FileExists(value) || FileNameIsValid(value)) {
    if (inputs >= 2) {
      FOutputReport = "A single output file has been requested but multiple files (" + std::to_string(inputs) +
                      ") have been identified to be written to it.  Value given: " + kQuote + value + kQuote +
                      kCrLf + kCrLf;
    } else {
      ++FValueTestsPassed;
      FOutputIsFile = true;
    }
  } else {
    FOutputReport = "The name of the output directory or output file is not valid or does not exist.  Value given: " +
                    kQuote + value + kQuote + kCrLf + kCrLf;
  }
  Trace().TraceEnd();
}

void TProcessFileBase64::AuthenticateExtension(const std::string& value) {
  Trace().TraceBegin(TraceName("AuthenticateExtension"));
  ++FValueTestsRun;
  // An empty value fails as well as one with a leading ".", so both "-e=" and "-e=.b64" are
  // refused.
  if (!value.empty() && value.front() != '.') {
    ++FValueTestsPassed;
    FExtensionGiven = true;
  } else {
    FExtensionReport = "The file extension to give the output is not valid.  It must be valid extension without a "
                       "leading " + kQuote + "." + kQuote + ".  Value given: " + kQuote + value + kQuote + kCrLf +
                       kCrLf;
  }
  Trace().TraceEnd();
}

bool TProcessFileBase64::SequenceParameters() {
  Trace().TraceBegin(TraceName(FDirection.SequenceName));
  // Only a single output file together with -e is refused; a folder with -e passes, as does either
  // switch alone.
  bool valid = !(FOutputIsFile && FExtensionGiven);
  if (!valid) {
    FContext.MessageBox.Show(TMessageKind::Warning,
                             "When the " + kQuote + FDirection.CommandName + kQuote +
                                 " command -o parameter is used with a single output filename, the -e parameter "
                                 "will not be accepted." + kCrLf + kCrLf +
                                 "The following are all the parameters and/or values found: " + kCrLf + Listing());
  }
  Trace().TraceEnd();
  return valid;
}

bool TProcessFileBase64::OutputsSpareInputs() {
  Trace().TraceBegin(TraceName("OutputsSpareInputs"));
  // The output is written while its input is read, so an output that is its own input would be
  // emptied before it is read. The same file may stand under another name: compare the device and
  // inode too. (An output that replaces another input of the line is an ordinary replacement.)
  std::string output = FParametersList.Values("-o");
  std::string extension = FParametersList.Values("-e");
  std::string clashes;
  for (const std::string& input : FFileSearch->FFileList) {
    std::string name = OutputNameFor(input, FOutputIsFolder, FOutputIsFile, FExtensionGiven, output, extension);
    struct stat inputInfo {};
    struct stat outputInfo {};
    // Equal expanded names catch the plain case. The stat pair catches a second name for the same
    // file, such as a symbolic link: stat follows links, and the same device and inode mean one
    // file. That second test applies only when both files exist, so an output not yet created
    // never clashes through it.
    bool clash = ExpandFileName(name) == ExpandFileName(input) ||
                 (stat(input.c_str(), &inputInfo) == 0 && stat(name.c_str(), &outputInfo) == 0 &&
                  inputInfo.st_dev == outputInfo.st_dev && inputInfo.st_ino == outputInfo.st_ino);
    if (clash) {
      // Both names are shown expanded, so relative input names appear in full.
      clashes += "    " + kQuote + ExpandFileName(input) + kQuote + " -> " + kQuote + ExpandFileName(name) + kQuote + kCrLf;
    }
  }
  if (!clashes.empty()) {
    FContext.MessageBox.Show(TMessageKind::Warning,
                             "The " + kQuote + FDirection.CommandName + kQuote +
                                 " command would write over one of its own input files, so nothing was written." +
                                 kCrLf + kCrLf + "Input file -> output file that would replace an input:" + kCrLf +
                                 clashes);
  }
  Trace().TraceEnd();
  // An empty clash list means no input would be written over by its own output.
  return clashes.empty();
}

bool TProcessFileBase64::OutputsAreDistinct() {
  Trace().TraceBegin(TraceName("OutputsAreDistinct"));
  // Two inputs whose outputs are one file ("notes.txt" and "notes.md" with "-e b64") would leave only
  // the later conversion, and the user would not know that the earlier one was lost.
  std::string output = FParametersList.Values("-o");
  std::string extension = FParametersList.Values("-e");
  // The map groups inputs by expanded output name, and order keeps names in first-seen order
  // because the map itself is sorted by name. For example, notes.txt and notes.md with -e b64 both
  // map to notes.b64.
  std::map<std::string, std::vector<std::string>> inputsOf;
  std::vector<std::string> order;
  for (const std::string& input : FFileSearch->FFileList) {
    std::string name =
        ExpandFileName(OutputNameFor(input, FOutputIsFolder, FOutputIsFile, FExtensionGiven, output, extension));
    // try_emplace adds an empty list only the first time a name is seen and reports whether it
    // did.
    auto [entry, added] = inputsOf.try_emplace(name);
    if (added) order.push_back(name);
    entry->second.push_back(ExpandFileName(input));
  }
  std::string shared;
  for (const std::string& name : order) {
    // Every name in order is already a key, so this lookup adds nothing.
    const std::vector<std::string>& inputs = inputsOf[name];
    // A name reached by only one input is not a collision.
    if (inputs.size() < 2) continue;
    std::string line = "    ";
    // Inputs are listed comma-separated in the order the file search gave them.
    for (size_t i = 0; i < inputs.size(); ++i) line += (i > 0 ? ", " : "") + kQuote + inputs[i] + kQuote;
    shared += line + " -> " + kQuote + name + kQuote + kCrLf;
  }
  if (!shared.empty()) {
    FContext.MessageBox.Show(TMessageKind::Warning,
                             "The " + kQuote + FDirection.CommandName + kQuote +
                                 " command would write two or more of its input files into the same output file, "
                                 "so nothing was written." +
                                 kCrLf + kCrLf + "Input files -> the output file they would share:" + kCrLf + shared);
  }
  Trace().TraceEnd();
  return shared.empty();
}

void TProcessFileBase64::SetInputFileName(const std::string& name) {
  Trace().TraceBegin(TraceName("SetInputFileName"));
  TcscDebugBox& box = Trace().cscDebugBox1();
  box.AddLine("Input Value =>" + name + "<");
  FInputFileName = name;
  // For "/d/data/report.pdf" the parts are directory "/d/data", path "/d/data/", name "report.pdf"
  // and extension ".pdf". They are kept for the trace and the getters.
  FDirectory = ExtractFileDir(name);
  FFilePath = ExtractFilePath(name);
  FFileName = ExtractFileName(name);
  FFileExtension = ExtractFileExt(name);
  box.AddLine("fDirectory = >" + FDirectory + "<");
  box.AddLine("fFilePath = >" + FFilePath + "<");
  box.AddLine("fFileName = >" + FFileName + "<");
  box.AddLine("fFileExtension = >" + FFileExtension + "<");
  box.AddLine("Output Value =>" + FInputFileName + "<");
  Trace().TraceEnd();
}

void TProcessFileBase64::SetOutputFileName() {
  Trace().TraceBegin(TraceName("SetOutputFileName"));
  // Uses the same rule and values as the checks, so the written name is the checked one.
  // FInputFileName must first be set by SetInputFileName.
  FOutputFileName = OutputNameFor(FInputFileName, FOutputIsFolder, FOutputIsFile, FExtensionGiven,
                                  FParametersList.Values("-o"), FParametersList.Values("-e"));
  Trace().cscDebugBox1().AddLine("Output Value =>" + FOutputFileName + "<");
  Trace().TraceEnd();
}

void TProcessFileBase64::ConvertFile(const std::string& name) {
  Trace().TraceBegin(TraceName(FDirection.ConvertName));
  Trace().cscDebugBox1().AddLine("FileName=" + name);
  // Encode chooses the direction and the target is FOutputFileName, so SetOutputFileName must run
  // first. File access goes through the context's Files().
  if (FDirection.Encode) {
    EncodeFileBase64ToFile(name, FOutputFileName, FContext.Files());
  } else {
    DecodeFileBase64ToFile(name, FOutputFileName, FContext.Files());
  }
  Trace().TraceEnd();
}

}  // namespace scrivet
