#pragma once
// The captions of script pages: untitled pages are "ScrivetScript" followed by a number, pages
// holding a file show the file's name.
#include <string>
#include <vector>

namespace scrivet {

inline constexpr const char* UntitledCaptionBase = "ScrivetScript";

// Caption for a new untitled page. `captions` are the captions of all pages in tab order, the new
// page (still carrying a provisional caption) included. N is the last 1-based position whose caption
// differs from "ScrivetScript" + position, or 1 when every caption matches.
std::string UntitledPageCaption(const std::vector<std::string>& captions);

// The file name part of a path (no folder).
std::string FileNamePart(const std::string& path);

}  // namespace scrivet
