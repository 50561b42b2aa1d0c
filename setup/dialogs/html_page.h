#pragma once

// What the dialogs read from the HTML pages an HTML viewer shows: the title, the meta refresh,
// and the rules for the links the user clicks.

#include <optional>
#include <string>

namespace setup {

// The text of <title>, blanks collapsed; empty when there is none.
std::string HtmlTitle(const std::string& html);

struct TMetaRefresh {
  int Seconds = 0;
  std::string Target;  // decoded file path, "/" separators; may be relative to the page's folder
};
// <meta http-equiv="refresh" content="N; url=target">; nothing without one or without a target.
std::optional<TMetaRefresh> FindMetaRefresh(const std::string& html);

// A file address as a path: "%xx" escapes decoded, "file:///" or "file://" removed, "|" read as
// ":" and "\" as "/".
std::string FileAddressToPath(const std::string& address);

enum class TLinkKind {
  Local,     // no scheme, a drive letter, or "file:": shown, played or started by the engine
  External,  // "mailto:", "http:" and "https:": the desktop opens it
  Other,     // any other scheme: nothing happens
};

struct TLink {
  TLinkKind Kind = TLinkKind::Other;
  std::string Target;     // Local: the file part as a path (may be relative, empty for "#name")
  std::string Parameter;  // Local: the part after the first blank or "?"
  std::string Fragment;   // Local: the part after "#", without it
};

TLink ClassifyLink(const std::string& href);

// `target` against the folder of the page `page`, unless it is absolute.
std::string ResolveAgainstPage(const std::string& page, const std::string& target);

}  // namespace setup
