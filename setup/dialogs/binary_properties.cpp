/*
 * Pulls the graphic bytes out of picture and glyph properties and rebuilds a tree view's nodes
 * from packed records. TNodeReader moves one cursor through the bytes: it reads a node's fixed
 * fields and caption, then recurses into the children that node declares. DecodeTreeNodes tries
 * start offsets and layouts until a reader ends exactly at the last byte. Integers are 4-byte
 * little-endian.
 */
#include "setup/dialogs/binary_properties.h"

#include <cstdint>

#include "setup/script/code_page.h"

namespace setup {
namespace {

// Bytes 01 02 00 00 read as 513. The caller checks that four bytes remain at `at`.
std::uint32_t ReadUint32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

enum class TNodeLayout { Unicode, UnicodeExtended, ShortString };

class TNodeReader {
public:
  TNodeReader(const std::string& bytes, std::size_t start, TNodeLayout layout)
      : FBytes(bytes), FPos(start), FLayout(layout) {}

  std::optional<std::vector<TTreeNode>> ReadAll() {
    std::uint32_t count = 0;
    if (!ReadCount(count)) return std::nullopt;
    std::vector<TTreeNode> nodes;
    if (!ReadNodes(count, nodes, 0)) return std::nullopt;
    if (FPos != FBytes.size()) return std::nullopt;
    return nodes;
  }

private:
  // A count above the buffer size cannot be real, since every node takes more than 20 bytes, so
  // the layout fails early.
  bool ReadCount(std::uint32_t& count) {
    if (FPos + 4 > FBytes.size()) return false;
    count = ReadUint32(FBytes, FPos);
    FPos += 4;
    return count <= FBytes.size();
  }

  // Children follow their parent at once, before its next sibling. Nesting deeper than 100 levels
  // fails the layout.
  bool ReadNodes(std::uint32_t count, std::vector<TTreeNode>& nodes, int depth) {
    if (depth > 100) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      TTreeNode node;
      std::uint32_t children = 0;
      if (!ReadNode(node, children)) return false;
      if (!ReadNodes(children, node.Children, depth + 1)) return false;
      nodes.push_back(std::move(node));
    }
    return true;
  }

  bool ReadNode(TTreeNode& node, std::uint32_t& children) {
    // Image, selected, state and overlay indexes (and the expanded image), the data field, the
    // number of children; then the caption.
    const std::size_t fixed = FLayout == TNodeLayout::UnicodeExtended ? 7 * 4 : 6 * 4;
    if (FPos + fixed > FBytes.size()) return false;
    // The child count is the last fixed field and is read before the cursor moves: offset 20 in
    // the Unicode and short layouts, 24 in the extended one.
    children = ReadUint32(FBytes, FPos + fixed - 4);
    if (children > FBytes.size()) return false;
    FPos += fixed;
    if (FLayout == TNodeLayout::UnicodeExtended) {
      if (FPos + 1 > FBytes.size()) return false;
      ++FPos;  // enabled
    }
    if (FPos + 1 > FBytes.size()) return false;
    // One length byte caps a caption at 255 characters; the Unicode layouts take two bytes per
    // character.
    const std::size_t length = static_cast<unsigned char>(FBytes[FPos++]);
    if (FLayout == TNodeLayout::ShortString) {
      if (FPos + length > FBytes.size()) return false;
      node.Caption = ConvertCodePage(FBytes.substr(FPos, length), "1252", "");
      FPos += length;
    } else {
      if (FPos + 2 * length > FBytes.size()) return false;
      node.Caption = ConvertCodePage(FBytes.substr(FPos, 2 * length), "UTF-16LE", "");
      FPos += 2 * length;
    }
    return true;
  }

  const std::string& FBytes;
  std::size_t FPos;
  TNodeLayout FLayout;
};

}  // namespace

std::optional<TPictureData> UnwrapPictureData(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  const std::size_t nameLength = static_cast<unsigned char>(bytes[0]);
  if (1 + nameLength > bytes.size()) return std::nullopt;
  TPictureData picture;
  picture.ClassName = bytes.substr(1, nameLength);
  std::size_t at = 1 + nameLength;
  // The size is skipped only when it equals the length of what follows. A 7-byte name, a size of
  // 22 and 22 graphic bytes leave 26 bytes, and 22 == 26 - 4. Otherwise those four bytes stay in
  // the image.
  if (bytes.size() - at >= 4 && ReadUint32(bytes, at) == bytes.size() - at - 4) at += 4;
  picture.Image = bytes.substr(at);
  return picture;
}

std::optional<std::string> UnwrapGlyphData(const std::string& bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const std::uint32_t size = ReadUint32(bytes, 0);
  // Bytes past a fitting size are dropped; a size past the end takes everything after it.
  if (size <= bytes.size() - 4) return bytes.substr(4, size);
  return bytes.substr(4);
}

std::optional<std::vector<TTreeNode>> DecodeTreeNodes(const std::string& bytes) {
  // Offset 0 is tried first, then one byte in. At each offset Unicode is tried before the extended
  // and short layouts, and the first exact read wins.
  for (std::size_t start : {std::size_t{0}, std::size_t{1}}) {
    for (TNodeLayout layout : {TNodeLayout::Unicode, TNodeLayout::UnicodeExtended, TNodeLayout::ShortString}) {
      if (auto nodes = TNodeReader(bytes, start, layout).ReadAll()) return nodes;
    }
  }
  return std::nullopt;
}

}  // namespace setup
