/*
 * Builds tree-node records by hand and checks the decoder on both Unicode layouts, then checks the
 * picture and glyph unwrappers, including inputs that must be refused.
 */
#include "setup/dialogs/binary_properties.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

std::string Int32(std::uint32_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                     static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

// One node in the Unicode layout: four image indexes, the data field, the child count, the caption.
std::string Node(const std::string& caption, std::uint32_t children, bool extended = false) {
  std::string bytes;
  // The extended layout writes a fifth index, giving seven 4-byte fields with the data field and
  // child count, followed by the enabled byte.
  for (int i = 0; i < (extended ? 5 : 4); ++i) bytes += Int32(static_cast<std::uint32_t>(i));
  bytes += Int32(0) + Int32(children);
  if (extended) bytes += '\x01';
  bytes += static_cast<char>(caption.size());
  // ASCII captions become UTF-16LE by putting a zero byte after each character.
  for (char c : caption) bytes += std::string{c, '\0'};
  return bytes;
}

std::string Dump(const std::vector<TTreeNode>& nodes) {
  std::string text;
  // Prints caption(children) for each node, so the nesting shows in one string.
  for (const TTreeNode& node : nodes) text += node.Caption + "(" + Dump(node.Children) + ")";
  return text;
}

TEST(BinaryProperties, ReadsTreeNodesOfEitherLayout) {
  // Docs follows Main directly because Main declares one child; Tools is the second root.
  const std::string data = Int32(2) + Node("Main", 1) + Node("Docs", 0) + Node("Tools", 0);
  ASSERT_TRUE(DecodeTreeNodes(data));
  EXPECT_EQ(Dump(*DecodeTreeNodes(data)), "Main(Docs())Tools()");
  const std::string extended = Int32(1) + Node("Root", 1, true) + Node("Leaf", 0, true);
  EXPECT_EQ(Dump(*DecodeTreeNodes(extended)), "Root(Leaf())");
  // One trailing byte fails every layout, and a count of 5 with only one node runs out of bytes.
  EXPECT_FALSE(DecodeTreeNodes(data + "x"));
  EXPECT_FALSE(DecodeTreeNodes(Int32(5) + Node("Only", 0)));
  EXPECT_FALSE(DecodeTreeNodes(""));
}

TEST(BinaryProperties, UnwrapsPicturesAndGlyphs) {
  const std::string png = "\x89PNG\r\n\x1a\nrest";
  auto picture = UnwrapPictureData("\x09TPngImage" + png);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->ClassName, "TPngImage");
  EXPECT_EQ(picture->Image, png);
  const std::string bmp = "BM" + std::string(20, 'x');
  picture = UnwrapPictureData("\x07TBitmap" + Int32(static_cast<std::uint32_t>(bmp.size())) + bmp);
  EXPECT_EQ(picture->Image, bmp);  // the size in front is not part of the graphic
  EXPECT_FALSE(UnwrapPictureData("\x09TPng"));
  EXPECT_EQ(UnwrapGlyphData(Int32(static_cast<std::uint32_t>(bmp.size())) + bmp + "tail"), bmp);
  EXPECT_FALSE(UnwrapGlyphData("BM"));
}

}  // namespace
}  // namespace setup
