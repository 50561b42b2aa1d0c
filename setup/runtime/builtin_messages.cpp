/*
 * Keeps the installer's numbered built-in messages in one process-wide table, filled with English
 * defaults and optionally overwritten from a language file. ExtractLanguageFile copies that file
 * from behind a library's ELF image. LoadBuiltInMessages maps the user's locale name to a numeric
 * language identifier, then to a table language name that picks the block to load. The file also
 * holds the wizard title values behind a lock and formats byte counts with the byte, KB and MB
 * unit messages.
 */
#include "setup/runtime/builtin_messages.h"

#include <iterator>
#include <sstream>
#include <vector>

#include "setup/platform/elf_image.h"
#include "setup/platform/environment.h"
#include "setup/platform/system_facts.h"

namespace setup {
namespace {

// English defaults, slot 1 first. Slots 91 to 111 have none.
const char* const kDefaults[] = {
    "Please install the common controls update from Microsoft before attempting to install this product.",
    "Setup resource not found",
    "Setup resource decompression failure",
    "Setup database not found",
    "Runtime error in install: ",
    "bytes",
    "KB",
    "MB",
    "Attempting to get value of undefined variable ",
    "Attempting to set value of undefined variable ",
    "Copying: ",
    "Unable to copy installation data to local folders",
    "Downloading Web Media: ",
    "Unable to download installation data from the web",
    "Extracting Web Media: ",
    "Unable to extract installation data downloaded from the web",
    "Please locate your original setup sources to continue operation",
    "Original setup sources required to complete operation, sources not found",
    "General setup failure",
    "Runtime error in setup script:",
    "% complete",
    "bytes received",
    "Wendmoor Wizard",
    "Wendmoor is preparing the Wendmoor Wizard which will install this application. Please wait.",
    "Retry Download?",
    "Downloading of installation data from the web has failed. Would you like to try again?",
    " Proxy Information (optional) ",
    "Proxy &Server:",
    "Proxy &Port:",
    "If you choose No, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.",
    "&Yes",
    "&No",
    "Retry Extraction?",
    "Extraction of installation data downloaded from the web has failed. What would you like to do?",
    "&Download a fresh copy of the installation data.",
    "Try to &extract the existing download data again.",
    "If you choose Cancel, setup will exit. Your existing download data will be preserved.",
    "&OK",
    "&Cancel",
    "Are you sure you want to cancel?",
    "Proxy &User:",
    "Proxy Pass&word:",
    "Fatal Error",
    "Error",
    "Warning",
    "Message",
    "Files in Use",
    "Out of Disk Space",
    "Downloading of installation data from the web has failed. Please make sure you are connected to the Internet.",
    "Would you like to:",
    "Try to &resume the broken download?",
    "Download a &new copy of the data instead?",
    "If you choose Cancel, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.",
    "",
    "Locating resource",
    "Connecting to",
    "Redirecting to",
    "Beginning data transfer",
    "Transferring data",
    "Finishing data transfer",
    "Beginning component download",
    "Installing components",
    "Finishing component download",
    "Resuming broken download",
    "Requesting data",
    "CLASSID available",
    "Download data recognized",
    "Saving download information",
    "Beginning synchronous operation",
    "Finishing synchronous operation",
    "Beginning data upload",
    "Uploading data",
    "Finishing data upload",
    "Protocol CLASSID",
    "Encoding",
    "Download data recognized and verified",
    "Class install location",
    "Decoding",
    "Loading data handler",
    "Content disposition attach",
    "Download data filtered",
    "CLSID can instantiate",
    "COM services unavailable",
    "Direct bind",
    "Unrecognized download data",
    "Detecting proxy information",
    "Accept ranges",
    "A previously executed setup still has pending operations on the system. Please restart your computer before attempting to install this product.",
    "Select Setup Language",
    "Please select the language to use during the installation:",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",  // 91 .. 111
    "Unable to play Flash movie",
    "Will be &installed on local hard drive",
    "&Entire feature will be installed on local hard drive",
    "Entire feature will be &unavailable",
};

// Keeps the defaults in step with the slot count, so ResetToDefaults never reads past the table.
static_assert(std::size(kDefaults) == kMessageCount);

// Lines for these slots are still read from a language file, keeping later slots aligned, but
// SetText drops them, so the empty defaults stay.
constexpr int kUnusedFirst = 91;
constexpr int kUnusedLast = 111;

struct TLanguageRow {
  const char* Name;
  int Id;
};

// The names here are the only ones LanguageIdOf accepts. They are also the block names LoadFile
// compares against, without regard to case.
const TLanguageRow kLanguages[] = {
    {"Arabic", 1025},     {"Catalan", 1027},     {"Chinese (Taiwan)", 1028},
    {"Chinese (PRC)", 2052}, {"Czech", 1029},    {"Danish", 1030},
    {"German", 1031},     {"Greek", 1032},       {"English", 1033},
    {"Spanish", 3082},    {"Estonian", 1061},    {"Finnish", 1035},
    {"French", 1036},     {"Hebrew", 1037},      {"Hungarian", 1038},
    {"Italian", 1040},    {"Japanese", 1041},    {"Korean", 1042},
    {"Lithuanian", 1063}, {"Latvian", 1062},     {"Dutch", 1043},
    {"Norwegian", 1044},  {"Polish", 1045},      {"Portugese (Brazil)", 1046},
    {"Portugese (Portugal)", 2070}, {"Romanian", 1048}, {"Russian", 1049},
    {"Croatian", 1050},   {"Slovak", 1051},      {"Swedish", 1053},
    {"Thai", 1054},       {"Turkish", 1055},     {"Slovenian", 1060},
    {"Vietnamese", 1066}, {"Basque", 1069},
};

// ISO 639 language codes of the table's languages. Chinese and Portuguese depend on the region.
struct TIsoRow {
  const char* Code;
  int Id;
};

// Both "he" and "iw" give 1037, and "nb", "nn" and "no" all give 1044. "zh" and "pt" are missing
// because LanguageIdOfLocaleName decides them by territory first.
const TIsoRow kIsoLanguages[] = {
    {"ar", 1025}, {"ca", 1027}, {"cs", 1029}, {"da", 1030}, {"de", 1031}, {"el", 1032},
    {"en", 1033}, {"es", 3082}, {"et", 1061}, {"fi", 1035}, {"fr", 1036}, {"he", 1037},
    {"iw", 1037}, {"hu", 1038}, {"it", 1040}, {"ja", 1041}, {"ko", 1042}, {"lt", 1063},
    {"lv", 1062}, {"nl", 1043}, {"nb", 1044}, {"nn", 1044}, {"no", 1044}, {"pl", 1045},
    {"ro", 1048}, {"ru", 1049}, {"hr", 1050}, {"sk", 1051}, {"sv", 1053}, {"th", 1054},
    {"tr", 1055}, {"sl", 1060}, {"vi", 1066}, {"eu", 1069},
};

// ASCII only: bytes outside a–z pass through unchanged, so UTF-8 text is left intact.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Empty when the identifier is not a table row.
std::string TableNameOf(int languageId) {
  for (const TLanguageRow& row : kLanguages)
    if (row.Id == languageId) return row.Name;
  return {};
}

// The English name of an identifier's language, as the platform tells it: the primary language
// (the low 10 bits) decides; Chinese and Portuguese are not further told apart.
std::string EnglishLanguageNameOf(int languageId) {
  // For example 1050 & 0x3FF is 0x1A, which goes to the Croatian branch. Zero, negative or neutral
  // identifiers give an empty name.
  const int primary = languageId & 0x3FF;
  if (languageId <= 0 || primary == 0) return {};
  if (primary == 0x04) return "Chinese";
  if (primary == 0x16) return "Portuguese";
  if (primary == 0x1A) {  // Croatian shares its primary language with Serbian and Bosnian
    if (languageId == 1050 || languageId == 4122) return "Croatian";
    if (languageId == 5146 || languageId == 8218) return "Bosnian";
    return "Serbian";
  }
  // The first row, in table order, with the same primary language wins.
  for (const TLanguageRow& row : kLanguages)
    if ((row.Id & 0x3FF) == primary) return row.Name;
  return {};
}

// Reads one line ended by CR LF (or a lone LF); false at the end of the file.
bool ReadLine(std::istream& in, std::string& line) {
  // A last line without a line end is still returned.
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Guards gTitle and gDravLogo, which SetWizardTitleValues writes and WizardTitle reads.
std::mutex gTitleLock;
std::string gTitle;
bool gDravLogo = false;

}  // namespace

TBuiltInMessages::TBuiltInMessages() { ResetToDefaults(); }

// A slot outside 1 .. kMessageCount gives an empty string. The text is copied under the lock, so a
// concurrent SetText cannot change it afterwards.
std::string TBuiltInMessages::Text(int slot) const {
  if (slot < 1 || slot > kMessageCount) return {};
  std::lock_guard guard(FLock);
  return FTexts[slot - 1];
}

void TBuiltInMessages::SetText(int slot, const std::string& text) {
  // Slots out of range are ignored without error.
  if (slot < 1 || slot > kMessageCount) return;
  if (slot >= kUnusedFirst && slot <= kUnusedLast) return;  // read and thrown away
  std::lock_guard guard(FLock);
  FTexts[slot - 1] = text;
}

void TBuiltInMessages::ResetToDefaults() {
  std::lock_guard guard(FLock);
  for (int i = 0; i < kMessageCount; ++i) FTexts[i] = kDefaults[i];
}

// The file is an unnamed block of one line per slot, then any number of name lines, each followed
// by a block. Returns false only when the file cannot be read; a short or odd file still counts as
// loaded.
bool TBuiltInMessages::LoadFile(IEnvironment& environment, const std::string& path, const std::string& languageName) {
  std::string bytes;
  if (!environment.ReadFile(path, bytes).Ok()) return false;
  std::istringstream file(bytes);
  auto readBlock = [&] {
    std::string line;
    for (int slot = 1; slot <= kMessageCount; ++slot) {
      // A block cut short by the end of the file leaves the remaining slots with their previous
      // texts.
      if (!ReadLine(file, line)) return;
      SetText(slot, line);
    }
  };
  // The unnamed first block is always applied.
  readBlock();
  const std::string wanted = UpperAscii(languageName);
  std::string name;
  // Each named block is applied before its name is compared, so the loop stops right after the
  // wanted one. When no name matches, every block is applied in turn and the last one stays.
  while (file.peek() != std::char_traits<char>::eof() && ReadLine(file, name)) {
    readBlock();
    if (UpperAscii(name) == wanted) break;
  }
  return true;
}

TBuiltInMessages& BuiltInMessages() {
  // Allocated once and never destroyed, so it stays usable while static objects are being
  // destroyed at exit.
  static TBuiltInMessages* messages = new TBuiltInMessages();
  return *messages;
}

std::string Msg(int slot) { return BuiltInMessages().Text(slot); }

// Uses the user's default locale; its identifier becomes a table name, which picks the block in
// the file.
bool LoadBuiltInMessages(IEnvironment& environment, const std::string& path) {
  return BuiltInMessages().LoadFile(
      environment, path,
      LanguageNameOf(UserLanguageId(environment.Facts(), TLocaleScope::UserDefault, TLanguageKind::CurrentLanguage)));
}

bool ExtractLanguageFile(IEnvironment& environment, const std::string& libraryPath,
                         const std::string& destinationPath) {
  // Everything after the end of the ELF image is the language file. Returns false when the library
  // is not an ELF image, nothing follows the image, the read comes back short or the write fails;
  // the copy is written with mode 0600.
  std::optional<std::uint64_t> imageEnd = ElfImageEnd(environment, libraryPath);
  if (!imageEnd) return false;
  const std::uint64_t size = environment.FileInfo(libraryPath).Size;
  if (size <= *imageEnd) return false;
  std::string bytes;
  if (!environment.ReadFileRange(libraryPath, *imageEnd, size - *imageEnd, bytes).Ok()) return false;
  if (bytes.size() != size - *imageEnd) return false;
  return environment.WriteFile(destinationPath, bytes, 0600).Ok();
}

// For example "pt_BR.UTF-8" gives "pt" and "BR", so 1046, and "zh_HK" gives 1028. A language with
// no row, such as "C", gives 0.
int LanguageIdOfLocaleName(const std::string& localeName) {
  // language[_territory][.codeset][@modifier]
  std::string name = localeName.substr(0, localeName.find_first_of(".@"));
  std::string language = LowerAscii(name.substr(0, name.find('_')));
  std::string territory;
  if (name.find('_') != std::string::npos) territory = UpperAscii(name.substr(name.find('_') + 1));
  if (language == "zh") return (territory == "TW" || territory == "HK" || territory == "MO") ? 1028 : 2052;
  if (language == "pt") return territory == "BR" ? 1046 : 2070;
  for (const TIsoRow& row : kIsoLanguages)
    if (language == row.Code) return row.Id;
  return 0;
}

// The language kind is ignored, and any scope other than the user default reads the system locale.
int UserLanguageId(const TSystemFacts& facts, TLocaleScope scope, TLanguageKind /*kind*/) {
  // A Linux locale names one language; its default language and its language are the same.
  return LanguageIdOfLocaleName(scope == TLocaleScope::UserDefault ? facts.UserLocaleName()
                                                                   : facts.SystemLocaleName());
}

// Case-insensitive. An unknown or empty name gives 1033, the English row's identifier.
int LanguageIdOf(const std::string& name) {
  const std::string upper = UpperAscii(name);
  for (const TLanguageRow& row : kLanguages)
    if (UpperAscii(row.Name) == upper) return row.Id;
  return 1033;
}

// An exact table row is used first. Otherwise the primary language's English name is looked up:
// 2057 is no row, but 2057 & 0x3FF is 9 like 1033, so the result is "English". An English name
// that is not a table name also ends as "English" through LanguageIdOf's default.
std::string LanguageNameOf(int languageId) {
  std::string name = TableNameOf(languageId);
  if (!name.empty()) return name;
  const std::string english = EnglishLanguageNameOf(languageId);
  if (LanguageIdOf(english) != 1033) name = TableNameOf(languageId);
  if (name.empty()) name = TableNameOf(LanguageIdOf(english));
  return name;
}

// With gDravLogo set, the title is returned alone, even when empty. Otherwise "Demo" gives "Demo -
// Wendmoor Wizard", and an empty title gives "Wendmoor Wizard".
std::string WizardTitle() {
  std::lock_guard guard(gTitleLock);
  if (gDravLogo) return gTitle;
  if (gTitle.empty()) return std::string("Wendmoor") + " Wizard";
  return gTitle + " - " + "Wendmoor" + " Wizard";
}

void SetWizardTitleValues(const std::string& title, bool dravLogo) {
  std::lock_guard guard(gTitleLock);
  gTitle = title;
  gDravLogo = dravLogo;
}

// From 1,073,741,824 up, counts are shown in MB (count / 1,048,576); from 1,048,576 up, in KB
// (count / 1,024); below that, in bytes. Division truncates: 1,572,864 gives "1,536 KB", and
// 5,000,000,000 gives "4,768 MB". Negative counts stay below both thresholds and are shown in
// bytes.
std::string FormatByteSize(std::int64_t count, const TBuiltInMessages& messages) {
  std::int64_t shown = count;
  int unit = bmBytes;
  if (count >= 1073741824) {
    shown = count / 1048576;
    unit = bmMB;
  } else if (count >= 1048576) {
    shown = count / 1024;
    unit = bmKB;
  }
  const bool negative = shown < 0;
  // Digits of the magnitude, computed without negating (the smallest value has no positive twin).
  std::string digits;
  std::int64_t rest = shown;
  do {
    // The remainder is negative for negative values, so its magnitude is taken digit by digit.
    int digit = static_cast<int>(rest % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    rest /= 10;
  } while (rest != 0);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three, so
    // "1536" becomes "1,536".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (negative ? "-" : "") + grouped + " " + messages.Text(unit);
}

// Formats with the process-wide message table's unit texts.
std::string FormatByteSize(std::int64_t count) { return FormatByteSize(count, BuiltInMessages()); }

}  // namespace setup
