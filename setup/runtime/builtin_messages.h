// The engine's own user-visible texts: a table of 115 numbered message slots with English defaults,
// replaced at start-up by the user's language block of the language file appended to the archive
// library. Also the wizard title (caption of every engine message box), the language name table and
// the byte-size formatter.
//
// Threads: the process table may be read from any thread; loading replaces slots under a lock.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace setup {

class IEnvironment;
class TSystemFacts;

inline constexpr int kMessageCount = 115;

// Slot numbers (1-based) of the texts the engine shows. Slots 91 to 111 are read from a language
// file and never used.
enum TBuiltInMessage : int {
  bmCommonControlsUpdate = 1,
  bmSetupResourceNotFound = 2,
  bmSetupResourceDecompression = 3,
  bmSetupDatabaseNotFound = 4,
  bmRuntimeErrorInInstall = 5,
  bmBytes = 6,
  bmKB = 7,
  bmMB = 8,
  bmGetUndefinedVariable = 9,
  bmSetUndefinedVariable = 10,
  bmCopying = 11,
  bmUnableToCopyData = 12,
  bmDownloadingWebMedia = 13,
  bmUnableToDownload = 14,
  bmExtractingWebMedia = 15,
  bmUnableToExtract = 16,
  bmLocateSetupSources = 17,
  bmSourcesNotFound = 18,
  bmGeneralSetupFailure = 19,
  bmRuntimeErrorInScript = 20,
  bmPercentComplete = 21,
  bmBytesReceived = 22,
  bmWizardCaption = 23,
  bmPreparingWizard = 24,
  bmRetryDownloadCaption = 25,
  bmRetryDownloadQuestion = 26,
  bmProxyInformation = 27,
  bmProxyServer = 28,
  bmProxyPort = 29,
  bmResumeLaterNote = 30,
  bmYes = 31,
  bmNo = 32,
  bmRetryExtractionCaption = 33,
  bmRetryExtractionQuestion = 34,
  bmDownloadFreshCopy = 35,
  bmExtractAgain = 36,
  bmDownloadPreservedNote = 37,
  bmOK = 38,
  bmCancel = 39,
  bmConfirmCancel = 40,
  bmProxyUser = 41,
  bmProxyPassword = 42,
  bmFatalError = 43,
  bmError = 44,
  bmWarning = 45,
  bmMessage = 46,
  bmFilesInUse = 47,
  bmOutOfDiskSpace = 48,
  bmDownloadFailedConnect = 49,
  bmWouldYouLike = 50,
  bmResumeBrokenDownload = 51,
  bmDownloadNewCopy = 52,
  bmCancelResumeNote = 53,
  bmEmpty54 = 54,
  bmStatusFirst = 55,  // 55 "Locating resource" .. 87 "Accept ranges": download service states
  bmStatusLast = 87,
  bmPendingOperations = 88,
  bmSelectLanguageCaption = 89,
  bmSelectLanguagePrompt = 90,
  bmFlashUnavailable = 112,
  bmInstallLocal = 113,
  bmInstallEntireFeature = 114,
  bmEntireFeatureUnavailable = 115,
};

// One message table. A new table holds the English defaults.
class TBuiltInMessages {
public:
  TBuiltInMessages();
  // The text of `slot` (1 .. kMessageCount); empty for a slot outside that range.
  std::string Text(int slot) const;
  void SetText(int slot, const std::string& text);
  void ResetToDefaults();
  // Loads a language file: the first block, then language-name lines each followed by a block,
  // stopping after the block whose name equals `languageName` ignoring case. A missing or short
  // file leaves every slot not yet read unchanged. Returns false when the file cannot be opened.
  bool LoadFile(IEnvironment& environment, const std::string& path, const std::string& languageName);

private:
  mutable std::mutex FLock;
  std::array<std::string, kMessageCount> FTexts;
};

// The process table.
TBuiltInMessages& BuiltInMessages();
// Text of a slot of the process table.
std::string Msg(int slot);
// Loads a language file into the process table, choosing the block of
// LanguageNameOf(UserLanguageId(the environment's facts, User, CurrentLanguage)).
bool LoadBuiltInMessages(IEnvironment& environment, const std::string& path);

// Writes the bytes appended after the ELF image of the archive library to `destinationPath`.
// False, and nothing written, when the library is not an ELF image or has nothing appended.
bool ExtractLanguageFile(IEnvironment& environment, const std::string& libraryPath,
                         const std::string& destinationPath);

enum class TLocaleScope { UserDefault, SystemDefault };
enum class TLanguageKind { DefaultLanguage, CurrentLanguage };

// The language identifier (Windows numbering, e.g. 1031 German) of the user's or the system's
// locale; 0 when it cannot be told (no locale, "C", "POSIX", an unknown language).
int UserLanguageId(const TSystemFacts& facts, TLocaleScope scope, TLanguageKind kind);
// The identifier of a locale name such as "de_DE.UTF-8", "pt_BR" or "zh_TW"; 0 when unknown.
int LanguageIdOfLocaleName(const std::string& localeName);
// Language table lookups; names spelled as in the table ("Portugese (Brazil)").
int LanguageIdOf(const std::string& name);         // ignoring case; 1033 when unknown
std::string LanguageNameOf(int languageId);         // "English" when nothing matches

// Caption of the engine's message boxes: TITLE alone when DRAVLOGO was "TRUE", else
// "<TITLE> - Wendmoor Wizard" or "Wendmoor Wizard" without a title. Before the interpreter set
// the values the title is empty and DRAVLOGO not "TRUE".
std::string WizardTitle();
// Called by the interpreter whenever it re-reads TITLE and DRAVLOGO.
void SetWizardTitleValues(const std::string& title, bool dravLogo);

// "1,048,575 bytes", "1,024 KB", "3,072 MB" with the units of slots 6 to 8 of the process table.
std::string FormatByteSize(std::int64_t count);
// The same with the units of `messages`.
std::string FormatByteSize(std::int64_t count, const TBuiltInMessages& messages);

}  // namespace setup
