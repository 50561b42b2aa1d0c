/*
 * Reads a few things from HTML by plain text search, with no parser: the title, a meta refresh
 * redirect and the kind of a link. It also turns file: addresses into paths with forward slashes
 * and resolves relative targets against the page's folder. Positions found in a LowerAscii copy
 * are used to index the original text, which relies on both having the same length. Values taken
 * from the original keep their case.
 */
#include "setup/dialogs/html_page.h"

#include <algorithm>

#include "setup/dialogs/target_folder.h"
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

// Returns -1 for any character that is not a hex digit, and FileAddressToPath uses that to leave
// bad escapes alone.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each run of whitespace becomes one space, and leading or trailing runs are dropped: "  A\n\tB  "
// gives "A B".
std::string CollapseBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      blank = false;
      out += c;
    }
  }
  return out;
}

// The value of attribute `name` in the tag text `tag` (quoted or not); nothing when absent.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
  // `name` must be lower case because it is searched in the lower-cased tag. A match counts only
  // when whitespace precedes it and an '=' follows, so "xcontent=" is skipped. An unquoted value
  // ends at a space, tab or '>'. An unclosed quote takes the rest of the tag.
  const std::string lower = LowerAscii(tag);
  std::size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos) {
    const bool startsWord = at > 0 && (lower[at - 1] == ' ' || lower[at - 1] == '\t' || lower[at - 1] == '\n' ||
                                       lower[at - 1] == '\r');
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (!startsWord || i >= tag.size() || tag[i] != '=') {
      // Steps past this occurrence and keeps searching.
      at += name.size();
      continue;
    }
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i];
      const std::size_t end = tag.find(quote, i + 1);
      if (end == std::string::npos) return tag.substr(i + 1);
      return tag.substr(i + 1, end - i - 1);
    }
    std::size_t end = i;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '\t') ++end;
    return tag.substr(i, end - i);
  }
  return std::nullopt;
}

}  // namespace

// Takes the text after the '>' that closes the <title tag, up to "</title", or to the end of the
// text when there is no closing tag. With no <title tag the result is empty.
std::string HtmlTitle(const std::string& html) {
  const std::string lower = LowerAscii(html);
  const std::size_t open = lower.find("<title");
  if (open == std::string::npos) return std::string();
  const std::size_t start = lower.find('>', open);
  if (start == std::string::npos) return std::string();
  const std::size_t end = lower.find("</title", start);
  return CollapseBlanks(html.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
}

// Needs http-equiv="refresh" and a content with a url part. Leading digits give the seconds,
// capped at 86400, or 0 when there are none. For example, "5; URL='next.htm'" gives 5 and
// "next.htm". A tag that fails any step is skipped and the scan goes on.
std::optional<TMetaRefresh> FindMetaRefresh(const std::string& html) {
  const std::string lower = LowerAscii(html);
  std::size_t at = 0;
  while ((at = lower.find("<meta", at)) != std::string::npos) {
    const std::size_t end = lower.find('>', at);
    const std::string tag = html.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Advancing past "<meta" keeps each following `continue` from finding the same tag again.
    at += 5;
    const auto equiv = Attribute(tag, "http-equiv");
    if (!equiv || !SameTextIgnoringCase(*equiv, "refresh")) continue;
    const auto content = Attribute(tag, "content");
    if (!content) continue;
    TMetaRefresh refresh;
    std::size_t i = 0;
    while (i < content->size() && (*content)[i] == ' ') ++i;
    int seconds = 0;
    while (i < content->size() && (*content)[i] >= '0' && (*content)[i] <= '9') {
      seconds = std::min(seconds * 10 + ((*content)[i] - '0'), 86400);
      ++i;
    }
    refresh.Seconds = seconds;
    const std::string rest = LowerAscii(content->substr(i));
    // "url" is searched in the lower-cased rest, so "URL=" matches. Since `rest` starts at `i`,
    // the text at i + j in `content` keeps its original case.
    const std::size_t url = rest.find("url");
    if (url == std::string::npos) continue;
    std::size_t j = url + 3;
    while (j < rest.size() && (rest[j] == ' ' || rest[j] == '=')) ++j;
    std::string target = content->substr(i + j);
    while (!target.empty() && (target.back() == ' ' || target.back() == '\'' || target.back() == '"')) target.pop_back();
    while (!target.empty() && (target.front() == '\'' || target.front() == '"')) target.erase(0, 1);
    if (target.empty()) continue;
    refresh.Target = FileAddressToPath(target);
    return refresh;
  }
  return std::nullopt;
}

std::string FileAddressToPath(const std::string& address) {
  std::string text;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (address[i] == '%' && i + 2 < address.size() && HexValue(address[i + 1]) >= 0 && HexValue(address[i + 2]) >= 0) {
      text += static_cast<char>(HexValue(address[i + 1]) * 16 + HexValue(address[i + 2]));
      i += 2;
    } else {
      text += address[i];
    }
  }
  if (StartsWithIgnoringCase(text, "file:///")) {
    text.erase(0, 7);  // keeps the leading "/" of the path
  } else if (StartsWithIgnoringCase(text, "file://")) {
    text.erase(0, 7);
  } else if (StartsWithIgnoringCase(text, "file:")) {
    text.erase(0, 5);
  }
  for (char& c : text) {
    if (c == '|') c = ':';
    if (c == '\\') c = '/';
  }
  return text;
}

// mailto, http and https links are external and kept whole. A colon at index 0 or 1 is not a
// scheme, so "C:\a.htm" is local. Any other scheme returns the default TLink. The parameter is
// split off at the first space or '?' before the fragment is looked for, so "p.htm#top?x" gives
// parameter "x", fragment "top" and target "p.htm".
TLink ClassifyLink(const std::string& href) {
  TLink link;
  const std::size_t colon = href.find(':');
  const bool noScheme = colon == std::string::npos || colon <= 1;
  if (StartsWithIgnoringCase(href, "mailto:") || StartsWithIgnoringCase(href, "http:") ||
      StartsWithIgnoringCase(href, "https:")) {
    link.Kind = TLinkKind::External;
    link.Target = href;
    return link;
  }
  if (!noScheme && !StartsWithIgnoringCase(href, "file:")) return link;
  link.Kind = TLinkKind::Local;
  std::string target = href;
  const std::size_t split = target.find_first_of(" ?");
  if (split != std::string::npos) {
    link.Parameter = target.substr(split + 1);
    target.resize(split);
  }
  const std::size_t hash = target.find('#');
  if (hash != std::string::npos) {
    link.Fragment = target.substr(hash + 1);
    target.resize(hash);
  }
  link.Target = FileAddressToPath(target);
  return link;
}

// An empty target means the page itself, and a leading '/' is kept as is. Otherwise the page's
// folder, including its slash, is prefixed: "docs/readme.htm" with "licence.htm" gives
// "docs/licence.htm".
std::string ResolveAgainstPage(const std::string& page, const std::string& target) {
  if (target.empty()) return page;
  if (target.front() == '/') return target;
  const std::size_t slash = page.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : page.substr(0, slash + 1);
  return folder + target;
}

}  // namespace setup
