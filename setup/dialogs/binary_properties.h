#pragma once

// The binary properties of a description that the dialogs use: pictures (Picture.Data), button
// glyphs (Glyph.Data, Bitmaps.*) and the design-time nodes of a tree view (Items.NodeData).

#include <optional>
#include <string>
#include <vector>

#include "setup/dialogs/dialog_form.h"

namespace setup {

struct TPictureData {
  std::string ClassName;  // "TBitmap", "TPngImage", "TJPEGImage", "TIcon", "TMetafile", ...
  std::string Image;      // the graphic's own file bytes (BMP, PNG, JPEG, GIF, ICO, ...)
};

// Picture.Data: a length byte, the graphic class name and the graphic's data (a 4-byte size in
// front of it for the classes that write one). Nothing when the bytes are too short.
std::optional<TPictureData> UnwrapPictureData(const std::string& bytes);
// Glyph.Data and Bitmaps.*: a 4-byte size and a bitmap file. Nothing when too short.
std::optional<std::string> UnwrapGlyphData(const std::string& bytes);

// Items.NodeData of a tree view: the root nodes with their captions and children. The layouts
// of the designer's versions (Unicode captions with or without the expanded-image and enabled
// fields, or short 8-bit captions) are tried in turn; nothing when none reads the data exactly.
std::optional<std::vector<TTreeNode>> DecodeTreeNodes(const std::string& bytes);

}  // namespace setup
