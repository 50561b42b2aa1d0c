/*
 * Reads the INI-like project file into a TSetupProject and supplies the bar-splitting helpers
 * declared in the header. ReadSetupProject walks the lines once and remembers the current section.
 * [Plugins] lines are taken whole, [Files] rows are split at bars, and every other section needs
 * "name = value". Keys of [Product], [Languages], [Paths] and [Build] reach their fields through
 * maps of pointers into the project. Checks that need the whole file run after the loop.
 */
#include "tools/authoring/setup_project.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "tools/authoring/authoring_error.h"
#include "tools/authoring/text_lines.h"

namespace setup::authoring {

namespace {

// ASCII-only case folding that ignores the C locale; bytes outside A to Z are left as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Accepts only "{8-4-4-4-12}" hex digits in either case: 38 characters, with dashes at offsets 9,
// 14, 19 and 24 counted from the opening brace.
bool IsGuid(const std::string& text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const char c = text[i];
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Decimal digits only, so an empty text, "+3" or a blank is refused.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A value as written: surrounding double quotes keep blanks, "" inside is one quote.
std::string Unquote(const std::string& value, const std::string& where) {
  // The split only shows whether the value is one part. That part comes back trimmed and unquoted,
  // so "\" Padded Title \"" gives " Padded Title ". A value opening with an unclosed quote throws
  // here.
  const std::vector<std::string> parts = SplitBars(value, where);
  if (parts.size() == 1) return parts[0];
  return value;  // a value with bars is taken as written
}

}  // namespace

// Always returns at least one part: "" gives one empty part, and "a||" gives "a", "", "".
std::vector<std::string> SplitBars(const std::string& text, const std::string& where) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Only a quote that opens a part is checked, and against the whole rest of the text, so "a |
    // \"open" throws.
    if (i < text.size() && text[i] == '"' && text.find('"', i + 1) == std::string::npos)
      throw EAuthoringError(where + "Missing closing quote");
    // The part runs to the first bar outside double quotes. A double quote without a closing one
    // later on the line is an ordinary character.
    const std::size_t start = i;
    while (i < text.size() && text[i] != '|') {
      // A quote jumps the scan to the next quote, so bars between a pair stay in the part. A
      // doubled quote is just an empty pair, and a quote with no later partner advances one
      // character.
      const std::size_t close = text[i] == '"' ? text.find('"', i + 1) : std::string::npos;
      i = close == std::string::npos ? i + 1 : close + 1;
    }
    const std::string part = Trim(text.substr(start, i - start));
    parts.push_back(IsQuotedText(part) ? UnquotedText(part) : part);
    // After a trailing bar the next round pushes one more empty part and then stops.
    if (i >= text.size()) break;
    ++i;  // the bar
  }
  return parts;
}

// Pairs of quotes after the opening one are skipped, and the first single quote must be the last
// character. So "\"a\" b" is refused, "\"\"" is accepted, and text that ends before a closing
// quote is refused.
bool IsQuotedText(const std::string& text) {
  if (text.size() < 2 || text.front() != '"') return false;
  std::size_t i = 1;
  while (i < text.size()) {
    if (text[i] != '"') {
      ++i;
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      i += 2;
    } else {
      return i + 1 == text.size();
    }
  }
  return false;
}

// Expects text that IsQuotedText accepts; the second of each doubled quote is dropped, so "say
// ""hi""" in quotes gives say "hi".
std::string UnquotedText(const std::string& text) {
  std::string result;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    result += text[i];
    if (text[i] == '"') ++i;  // "" inside stands for one quote
  }
  return result;
}

std::string TSetupProject::Resolve(const std::string& relative) const {
  // Anything not starting with "/", an empty text included, is joined to FFolder, which already
  // ends in "/".
  if (!relative.empty() && relative[0] == '/') return relative;
  return FFolder + relative;
}

TSetupProject ReadSetupProject(const std::string& path) {
  TSetupProject project;
  project.FProjectFile = path;
  // Made absolute so that FFolder, and every Resolve result, does not depend on how the path was
  // given.
  std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  project.FFolder = folder.string() + "/";
  const std::string fileName = std::filesystem::path(path).filename().string();

  // Map keys are lower-case because lookups lower the written key; a key given twice keeps its
  // last value.
  std::map<std::string, std::string*> product = {
      {"code", &project.FProductCode},        {"revision", &project.FRevisionCode},
      {"title", &project.FTitle},             {"publisher", &project.FPublisher},
      {"contact", &project.FContact},         {"helplink", &project.FHelpLink},
      {"updateinfolink", &project.FUpdateInfoLink}, {"comments", &project.FComments},
      {"version", &project.FVersion},         {"cachemode", &project.FCacheMode},
      {"codepage", &project.FCodePage},       {"basename", &project.FBaseName}};
  std::map<std::string, std::string*> languages = {{"offer", &project.FOfferLanguageChoice},
                                                   {"default", &project.FDefaultLanguage},
                                                   {"file", &project.FLanguageFile}};
  std::map<std::string, std::string*> paths = {
      {"script", &project.FScript}, {"support", &project.FSupportFolder}, {"data", &project.FDataFolder}};
  std::map<std::string, std::string*> build = {{"defaultmedia", &project.FDefaultMedia}};

  const std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  std::string section;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string where = fileName + ":" + std::to_string(n + 1) + ": ";
    const std::string line = Trim(lines[n]);
    // Only a line that starts with ";" or "#" is a note; such a character later on a line belongs
    // to the value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') throw EAuthoringError(where + "Missing \"]\" after the section name");
      // Stored lower-case, so later messages say "[product]" even when "[Product]" was written.
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      static const char* const known[] = {"product", "languages", "paths", "build", "components",
                                          "variables", "webmedia", "plugins", "files"};
      if (std::find(std::begin(known), std::end(known), section) == std::end(known))
        throw EAuthoringError(where + "Unknown section [" + line.substr(1, line.size() - 2) + "]");
      continue;
    }
    if (section.empty()) throw EAuthoringError(where + "Text before the first section");
    if (section == "plugins") {
      project.FPluginCommands.push_back(Unquote(line, where));
      continue;
    }
    if (section == "files") {
      const std::vector<std::string> parts = SplitBars(line, where);
      if (parts.size() != 3) throw EAuthoringError(where + "A file row is \"root | path | folder\"");
      project.FFiles.push_back({parts[0], parts[1], parts[2]});
      continue;
    }
    // The first "=" splits the line, so "X = a = b" gives the value "a = b".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) throw EAuthoringError(where + "Expected \"name = value\"");
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Unquote(Trim(line.substr(equals + 1)), where);
    if (key.empty()) throw EAuthoringError(where + "Missing name before \"=\"");
    if (section == "components") {
      if (!IsNumber(value)) throw EAuthoringError(where + "The size of component " + key + " is not a number");
      project.FComponents.emplace_back(Upper(key), value);
    } else if (section == "variables") {
      project.FCompilerVariables.emplace_back(key, value);
    } else if (section == "webmedia") {
      project.FWebMedia.emplace_back(key, value);
    } else {
      // Only product, languages, paths or build reach here: the other sections were handled above,
      // and unknown ones were refused at their header.
      auto& table = section == "product" ? product : section == "languages" ? languages : section == "paths" ? paths : build;
      const auto found = table.find(Lower(key));
      if (found == table.end()) throw EAuthoringError(where + "Unknown name \"" + key + "\" in [" + section + "]");
      *found->second = value;
    }
  }

  // These checks run after every line, so key order does not matter, and their messages carry no
  // line number.
  const std::string where = fileName + ": ";
  if (project.FProductCode.empty())
    throw EAuthoringError(where + "The product code is missing: add \"Code = {GUID}\" to [Product]");
  if (!IsGuid(project.FProductCode))
    throw EAuthoringError(where + "The product code " + project.FProductCode + " is not a GUID in braces");
  if (!project.FRevisionCode.empty() && !IsGuid(project.FRevisionCode))
    throw EAuthoringError(where + "The revision code " + project.FRevisionCode + " is not a GUID in braces");
  // The defaults "0" and "65001" pass; a value written empty fails.
  if (!IsNumber(project.FCacheMode)) throw EAuthoringError(where + "CacheMode is not a number");
  if (!IsNumber(project.FCodePage)) throw EAuthoringError(where + "CodePage is not a number");
  if (project.FBaseName.empty() || project.FBaseName.find('/') != std::string::npos)
    throw EAuthoringError(where + "BaseName must be a plain file name");
  return project;
}

}  // namespace setup::authoring
