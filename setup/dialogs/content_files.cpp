/*
 * Maps a content control and its tag to the support files it may show and to the text shown when
 * none is found, and turns a text file's bytes into text. For memos and rich edits, tag 1 picks
 * the readme and tag 2 the license. HTML viewers and movie frames know only tag 1. Any other
 * control or tag gives an empty list and empty text.
 */
#include "setup/dialogs/content_files.h"

#include "setup/script/code_page.h"

namespace setup {
namespace {

// Shared ending of the memo and rich-edit texts, appended right after the file names.
const char* kSupportTail = " file to your project as a support file/creative to display it here.";

// Within each extension the language name comes first. A rich edit with tag 1 and language German
// gives readme.German.rtf, readme.rtf, readme.German.txt, readme.txt.
std::vector<std::string> Named(const std::string& base, const std::vector<std::string>& extensions,
                               const std::string& language) {
  std::vector<std::string> names;
  for (const std::string& extension : extensions) {
    if (!language.empty()) names.push_back(base + "." + language + "." + extension);
    names.push_back(base + "." + extension);
  }
  return names;
}

// "readme.L.txt or readme.txt" / "readme.txt".
std::string Alternatives(const std::string& base, const std::string& extension, const std::string& language) {
  if (language.empty()) return base + "." + extension;
  return base + "." + language + "." + extension + " or " + base + "." + extension;
}

}  // namespace

std::vector<std::string> ContentCandidates(TControlKind kind, long long tag, const std::string& language) {
  switch (kind) {
    case TControlKind::Memo:
      if (tag == 1) return Named("readme", {"txt"}, language);
      if (tag == 2) return Named("license", {"txt"}, language);
      break;
    case TControlKind::RichEdit:
      if (tag == 1) return Named("readme", {"rtf", "txt"}, language);
      if (tag == 2) return Named("license", {"rtf", "txt"}, language);
      break;
    case TControlKind::HtmlViewer:
      if (tag == 1) return Named("index", {"htm"}, language);
      break;
    case TControlKind::FlashFrame:
      if (tag == 1) return Named("movie", {"swf"}, language);
      break;
    default: break;
  }
  return {};
}

std::string ContentFallbackText(TControlKind kind, long long tag, const std::string& language) {
  switch (kind) {
    case TControlKind::Memo:
      if (tag == 1) return "Add a " + Alternatives("readme", "txt", language) + kSupportTail;
      if (tag == 2) return "Add a " + Alternatives("license", "txt", language) + kSupportTail;
      break;
    case TControlKind::RichEdit:
      if (tag == 1)
        return "Add a " + Alternatives("readme", "rtf", language) + ", or " + Alternatives("readme", "txt", language) +
               kSupportTail;
      if (tag == 2)
        return "Add a " + Alternatives("license", "rtf", language) + ", or " +
               Alternatives("license", "txt", language) + kSupportTail;
      break;
    case TControlKind::HtmlViewer:
      // The HTML and movie texts name only the plain file, even when a language is set.
      if (tag == 1)
        return "Add an index.htm file to your project to display it here, along with any other additional "
               "support/linked files.";
      break;
    case TControlKind::FlashFrame:
      if (tag == 1) return "Add a movie.swf file to your project to display it here.";
      break;
    default: break;
  }
  return std::string();
}

std::string DecodeTextFile(const std::string& bytes, const std::string& codePage) {
  std::string text;
  // On a shorter string, compare looks only at the bytes that exist, so an empty or one-byte file
  // falls through to the given code page.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = ConvertCodePage(bytes.substr(3), "65001", "");
  } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
    text = ConvertCodePage(bytes.substr(2), "UTF-16LE", "");
  } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
    text = ConvertCodePage(bytes.substr(2), "UTF-16BE", "");
  } else {
    text = ConvertCodePage(bytes, codePage, "");
  }
  // The cut happens after conversion, so a UTF-16 file ends at a NUL character, not at the zero
  // bytes of its encoding.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace setup
