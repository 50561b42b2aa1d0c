// The variable store: named 8-bit text values, names compared without regard to ASCII letter case,
// and the expansion of $NAME$ references through it.
//
// Threads: every operation may be called from any thread. Writers always take the store's
// re-entrant lock; readers take it when `LockReads` is set (it is for the process store). Each
// operation holds the lock only for its own lookup or write, so a sequence of operations (an
// expansion, the writes of ReportProgress) is not atomic. Values returned are copies.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace setup {

class IEnvironment;
struct TSetupState;

// Reason texts with a meaning or a fixed spelling; commands pass their own ("<name> Action").
inline constexpr const char* kReasonCompilation = "Compilation";
inline constexpr const char* kReasonPreInitialization = "Pre-Initialization";
inline constexpr const char* kReasonInitialization = "Initialization";
inline constexpr const char* kReasonInjectOverride = "Inject Override Command Line";
inline constexpr const char* kReasonFailedCacheOverride = "Failed Cache Override";
inline constexpr const char* kReasonCancelState = "Cancel State";
inline constexpr const char* kReasonWeblockAbort = "Weblock Abort";
inline constexpr const char* kReasonCancelAtPlugIn = "Cancel at Plug-In Time";

// The value ReadVariable gives for a variable that does not exist.
inline constexpr const char* kNotExisting = "$DRAVNX$";

class TVariableManager {
public:
  // `overrideSource`, when given, supplies the silent flag and the command-line variables for the
  // command-line override of SetVariable; it must outlive the store. Without it nothing is
  // overridden.
  explicit TVariableManager(bool lockReads = true, const TSetupState* overrideSource = nullptr);
  TVariableManager(const TVariableManager&) = delete;
  TVariableManager& operator=(const TVariableManager&) = delete;

  bool LockReads() const { return FLockReads; }
  void SetOverrideSource(const TSetupState* overrideSource);
  // The clock of ReportProgress, in milliseconds (the run's store takes the environment's
  // TickCount); without one, ReportProgress leaves DRAV_LastDelegateTick alone.
  void SetTickSource(std::function<std::uint64_t()> tickSource);

  // Plain store operations; no override rule.
  void SetValue(const std::string& name, const std::string& value);  // create or overwrite
  std::string GetValue(const std::string& name) const;  // empty when missing or name empty
  bool Exists(const std::string& name) const;
  bool Delete(const std::string& name);  // true when the variable existed
  void Clear();
  // Fills `list` with name, value, name, value, ... in map order; returns the number of lines.
  int ListAll(std::vector<std::string>& list) const;
  std::vector<std::string> Names() const;  // in map order, as first written
  std::size_t Count() const;

  // Replaces $NAME$ references by the values of existing variables, also inside inserted values.
  // A reference to a missing name is left as it is and its closing "$" may open the next
  // reference. A reference met inside a value that was inserted for the same name (directly or
  // through other variables) is a cycle and is left as it is; the rest of the text is expanded.
  std::string Expand(const std::string& text) const;
  // As Expand, with every inserted value between double quotes.
  std::string ExpandQuoted(const std::string& text) const;
  // Expand, "\" turned into "/", every "//" reduced to "/", and a leading "//" (network path) kept.
  // The "//" after a URL scheme ("http://") is part of an address and stays.
  std::string ExpandPath(const std::string& text) const;

  // Assignment with reasons. DefineVariable: nothing for an empty name; SetVariable when the
  // variable exists, else SetValue. SetVariable: dropped when the command-line override holds
  // the name (below), else SetValue when it exists, else DefineVariable.
  void DefineVariable(const std::string& name, const std::string& value, const std::string& reason);
  void SetVariable(const std::string& name, const std::string& value, const std::string& reason);
  // True when an assignment of `name` with `reason` would be dropped: the run is silent, the
  // upper-cased name is among the command-line variable names (ignoring case) and the reason is
  // not kReasonInjectOverride.
  bool IsOverridden(const std::string& name, const std::string& reason) const;

  // The expanded value of the variable named by `text` ($NAME$ or NAME); kNotExisting or empty
  // when it does not exist.
  std::string ReadVariable(const std::string& text) const;
  std::string ReadVariableOrEmpty(const std::string& text) const;

  // The whole store as comma text of name, value, ...; restoring clears the store and then sets
  // each pair in order with SetValue (a trailing name without a value gets an empty value).
  std::string SaveVariables() const;
  void RestoreVariables(const std::string& text);

  // The progress channel: sets DRAV_LastDelegateTick; text "$DRAV$" re-reports the current
  // channel values; position -1 leaves DRAV_thMax/thMin/thProgress alone; text "$IGNORE$" leaves
  // DRAV_thProgressText alone.
  void ReportProgress(const std::string& text, std::int64_t minimum, std::int64_t maximum,
                      std::int64_t position);

private:
  struct TNameHash {
    std::size_t operator()(const std::string& name) const;
  };
  struct TNameEqual {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::string ExpandWith(const std::string& text, bool quoted) const;

  mutable std::recursive_mutex FLock;
  std::unordered_map<std::string, std::string, TNameHash, TNameEqual> FMap;
  bool FLockReads;
  const TSetupState* FOverrideSource;
  std::function<std::uint64_t()> FTickSource;
};

// Text helpers that need no store.
// When `text` starts with "$" and the next "$" after it is its last character, the text between;
// else empty.
std::string VariableNameOf(const std::string& text);
// Every "$NEWLINE$" (any letter case) to CR LF, and every CR LF to "$NEWLINE$".
std::string NewlineTokensToText(const std::string& text);
std::string TextToNewlineTokens(const std::string& text);
// The environment variables of `environment` as NAME=value entries joined by "$NEWLINE$".
std::string EnvironmentAsText(IEnvironment& environment);
std::string BoolToText(bool value);       // "TRUE" / "FALSE"
bool TextToBool(const std::string& text);  // "TRUE" in any letter case, or exactly "-1"
// "\" to "/" in a path headed for the file system.
std::string ToFileSystemPath(const std::string& path);

}  // namespace setup
