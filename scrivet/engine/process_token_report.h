#pragma once
// TProcessTokenReport: what TOKENFOUND and TOKENNOTFOUND share. Each takes a set of tokens ("-t": a
// file of tokens, one per line, or the value itself as the one token), searches the file "-s" and
// writes a metrics file "-o" listing the tokens found in every searched file (TOKENFOUND) or in none
// (TOKENNOTFOUND).
//
// A token is contained in a file when one single line holds it, letters A to Z matching a to z and
// every other character matching exactly, after each TAB of the file became four blanks.
//
// Wrong switches or values are refused in a warning box naming the script line; nothing is written
// then. A file that cannot be read or written raises EInOutError.
#include <string>
#include <vector>

#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/parameter_list.h"
#include "scrivet/engine/token_list.h"

namespace scrivet {

class IClock;

// What tells the twins apart.
struct TTokenReportKind {
  const char* ClassName;       // "TProcessTokenFound": prefix of the trace names
  const char* CommandName;     // "TokenFound": named in the warning boxes
  bool KeepContained;          // true: keep the tokens a file contains; false: keep those it lacks
  const char* CountLabel;      // line 6 of the metrics file, before the count
  const char* ListHeading;     // line 9
  int HeadingRuleLength;       // number of "=" on line 10
  bool PumpWhileSearching;     // let pending window messages be processed during the search
};

class TProcessTokenReport {
 public:
  // Borrows `parameters` and `context`; both must outlive the processor.
  TProcessTokenReport(const TTokenReportKind& kind, TParametersList& parameters,
                      TEngineContext& context);
  virtual ~TProcessTokenReport();
  TProcessTokenReport(const TProcessTokenReport&) = delete;
  TProcessTokenReport& operator=(const TProcessTokenReport&) = delete;

  void Execute();

  bool ParametersValidate();
  bool ParametersAuthenticate();
  void SetListOfTokens();
  void SetListOfFiles();
  // True for a directory entry that is a file (not a folder).
  bool IsFileOnly(const std::string& fullName);
  void TraverseFiles();
  void LogOutput();

  // The clock that dates the metrics file (the system clock unless replaced). `clock` must outlive
  // the processor.
  void SetClock(const IClock& clock) { FClock = &clock; }

  const TTokenList& StringTokens() const { return FStringTokens; }
  const std::vector<std::string>& ListOfFiles() const { return FListOfFiles; }
  const std::vector<std::string>& LogLines() const { return FLogLines; }
  int TokenCount() const { return FTokenCount; }
  int SearchedFileCount() const { return FSearchedFileCount; }

 private:
  std::string TraceName(const char* method) const;

  const TTokenReportKind& FKind;
  TParametersList& FParametersList;
  TEngineContext& FContext;
  const IClock* FClock;
  TTokenList FStringTokens;
  std::vector<std::string> FListOfFiles;
  std::vector<std::string> FLogLines;
  int FTokenCount = 0;
  int FSearchedFileCount = 0;
};

}  // namespace scrivet
