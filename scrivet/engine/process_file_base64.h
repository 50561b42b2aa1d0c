#pragma once
// TProcessFileBase64: what FILEENCODEBASE64 and FILEDECODEBASE64 share. "-i" names the input: a
// file, a mask ("/data/*.pdf") or a folder written with a trailing "/"; "-o" optionally an existing
// folder or one output file; "-e" optionally a new extension for the outputs (without its ".").
// Without "-o" and "-e" each output goes beside its input as "<name>_base64<.ext>".
//
// The processor lists its parameters in an information box, refuses wrong switches or values in a
// warning box and converts nothing then. A line where an input's output would be that input itself
// is refused as a whole before anything is written. An input that cannot be read or an output
// that cannot be written raises EInOutError; outputs written before it stay.
#include <memory>
#include <string>
#include <vector>

#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/file_util_lib.h"
#include "scrivet/engine/parameter_list.h"

namespace scrivet {

// What tells the twins apart.
struct TBase64Direction {
  const char* ClassName;    // "TProcessFileEncodeBase64": prefix of the trace names
  const char* CommandName;  // "FileEncodeBase64": named in the warning boxes
  const char* Verb;         // "encode" / "Decode": in the usage text and the input report
  const char* Participle;   // "encoded" / "Decoded"
  const char* ValidateName;      // "ValidateFileEncodeBase64Parameters"
  const char* AuthenticateName;  // "AuthenticateFileEncodeBase64Parameters"
  const char* SequenceName;      // "SequenceFileEncodeBase64Parameters"
  const char* ConvertName;       // "EncodeFileBase64"
  bool Encode;
};

class TProcessFileBase64 {
 public:
  // Borrows `parameters` and `context`; both must outlive the processor.
  TProcessFileBase64(const TBase64Direction& direction, TParametersList& parameters,
                     TEngineContext& context);
  virtual ~TProcessFileBase64();
  TProcessFileBase64(const TProcessFileBase64&) = delete;
  TProcessFileBase64& operator=(const TProcessFileBase64&) = delete;

  void Execute();

  bool ValidateParameters();
  bool AuthenticateParameters();
  void AuthenticateInput(const std::string& value);
  void AuthenticateOutput(const std::string& value);
  void AuthenticateExtension(const std::string& value);
  bool SequenceParameters();
  // Refuses the line when an input's output would be that same file.
  bool OutputsSpareInputs();
  // Refuses, in a warning box, a line where two inputs would be converted into one output file.
  bool OutputsAreDistinct();
  void SetInputFileName(const std::string& name);
  void SetOutputFileName();
  // Converts the file `name` into FOutputFileName.
  void ConvertFile(const std::string& name);

  const TFileSearchContainer& FileSearch() const { return *FFileSearch; }
  const std::string& OutputFileName() const { return FOutputFileName; }
  bool OutputIsFolder() const { return FOutputIsFolder; }
  bool OutputIsFile() const { return FOutputIsFile; }
  bool ExtensionGiven() const { return FExtensionGiven; }
  const std::string& fDirectory() const { return FDirectory; }
  const std::string& fFilePath() const { return FFilePath; }
  const std::string& fFileName() const { return FFileName; }
  const std::string& fFileExtension() const { return FFileExtension; }

 private:
  std::string TraceName(const char* method) const;
  std::string Listing() const;

  const TBase64Direction& FDirection;
  TParametersList& FParametersList;
  TEngineContext& FContext;
  std::unique_ptr<TFileSearchContainer> FFileSearch;  // created in Create, freed in Destroy
  int FValueTestsRun = 0;
  int FValueTestsPassed = 0;
  std::string FInputReport;
  std::string FOutputReport;
  std::string FExtensionReport;
  bool FOutputIsFolder = false;
  bool FOutputIsFile = false;
  bool FExtensionGiven = false;
  std::string FInputFileName;
  std::string FDirectory;
  std::string FFilePath;
  std::string FFileName;
  std::string FFileExtension;
  std::string FOutputFileName;
};

}  // namespace scrivet
