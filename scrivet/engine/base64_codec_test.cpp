/*
 * Tests the Base64 codec on known values, on line breaks every 57 bytes, on lenient and malformed
 * input, and on pieced feeding. It also tests the file encoder and decoder around block
 * boundaries. Random input comes from a seeded generator, so every run uses the same bytes.
 */
#include "scrivet/engine/base64_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "scrivet/engine/base64_file.h"
#include "scrivet/platform/in_out_error.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"

namespace scrivet {
namespace {

// A fixed seed gives the same bytes for the same size on every run.
std::string Bytes(size_t size, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST(Base64CodecTest, EncodesTheStandardAlphabetWithPadding) {
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(EncodeBase64("abc"), "YWJj");
  EXPECT_EQ(EncodeBase64("ab"), "YWI=");
  EXPECT_EQ(EncodeBase64("a"), "YQ==");
  // Covers the last two alphabet characters, "+" and "/".
  EXPECT_EQ(EncodeBase64("\xFB\xFF\xBF"), "+/+/");
}

TEST(Base64CodecTest, BreaksLinesAfterEvery76thCharacter) {
  std::string line57 = EncodeBase64(std::string(57, 'a'));
  // 57 bytes fill exactly one 76-character line plus CR LF.
  EXPECT_EQ(line57.size(), 78u);
  EXPECT_EQ(line57.substr(76), "\r\n");
  std::string text58 = EncodeBase64(std::string(58, 'a'));
  EXPECT_EQ(text58, line57 + "YQ==");
  std::string text114 = EncodeBase64(std::string(114, 'a'));
  EXPECT_EQ(text114, line57 + line57);
  // 56 bytes stay below one line, so no CR appears.
  EXPECT_EQ(EncodeBase64(std::string(56, 'a')).find('\r'), std::string::npos);
}

TEST(Base64CodecTest, DecodingSkipsEverythingOutsideTheAlphabet) {
  std::string bytes = Bytes(500);
  std::string text = EncodeBase64(bytes);
  EXPECT_EQ(DecodeBase64(text), bytes);
  std::string mangled;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    mangled += text[i];
    // Adds line breaks, spaces and tabs, which decoding must skip.
    if (i % 13 == 0) mangled += "\n\n \t";
  }
  // A leading byte-order mark and trailing CR LF are outside the alphabet and skipped too.
  EXPECT_EQ(DecodeBase64("\xEF\xBB\xBF" + mangled + "\r\n"), bytes);
}

TEST(Base64CodecTest, DecodingGoesOnAfterAPaddedGroup) {
  // Each padded group gives its bytes, and decoding goes on with the next group.
  EXPECT_EQ(DecodeBase64("YQ==YWI=YWJj"), "aababc");
  EXPECT_EQ(DecodeBase64(EncodeBase64("x") + EncodeBase64("yz")), "xyz");
}

TEST(Base64CodecTest, MalformedTextGivesWhatItsGroupsHold) {
  struct {
    std::string Text;
    std::string Bytes;
  } cases[] = {
      {"YQ=x", "a"},     // "=" third: one byte, whatever comes fourth
      {"YWI", "ab"},     // three characters: as though padded
      {"YQ", "a"},       // two characters
      {"Y", ""},         // a lone character gives nothing
      {"====YWJj", "abc"},  // "=" first: the group gives nothing
      {"Y=Jj", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeBase64(c.Text), c.Bytes) << c.Text;
}

TEST(Base64CodecTest, DecoderFedInPiecesMatchesWholeDecoding) {
  std::string bytes = Bytes(1000, 7);
  std::string text = EncodeBase64(bytes);
  // Piece sizes include 77 and 78, just below and exactly at one encoded line with its CR LF.
  for (size_t piece : {1u, 2u, 3u, 5u, 77u, 78u}) {
    TBase64Decoder decoder;
    std::string out(bytes.size() + 16, '\0');
    char* end = out.data();
    for (size_t at = 0; at < text.size(); at += piece) {
      end = decoder.Feed(text.data() + at, std::min(piece, text.size() - at), end);
    }
    end = decoder.Finish(end);
    out.resize(static_cast<size_t>(end - out.data()));
    EXPECT_EQ(out, bytes) << "piece " << piece;
  }
}

TEST(Base64FileTest, FilesRoundTripAcrossBlockBoundaries) {
  TTempFolder folder;
  // Sizes around the encoder's block (32768 lines of 57 bytes) and a whole multiple of 57.
  for (size_t size : {size_t{0}, size_t{57} * 32768, size_t{57} * 32768 + 1, size_t{3000001}}) {
    std::string bytes = Bytes(size, static_cast<unsigned>(size));
    std::string input = folder.Write("in.bin", bytes);
    EncodeFileBase64ToFile(input, folder / "in.b64");
    std::string text = ReadBytes(folder / "in.b64");
    EXPECT_EQ(text, EncodeBase64(bytes)) << size;
    DecodeFileBase64ToFile(folder / "in.b64", folder / "out.bin");
    // Compared with == inside EXPECT_EQ, so a mismatch reports a boolean rather than the file
    // contents.
    EXPECT_EQ(ReadBytes(folder / "out.bin") == bytes, true) << size;
  }
}

TEST(Base64FileTest, UnreadableInputRaisesBeforeTheOutputIsCreated) {
  TTempFolder folder;
  // A missing input throws EInOutError, and no output file is left behind.
  EXPECT_THROW(EncodeFileBase64ToFile(folder / "missing", folder / "out"), EInOutError);
  EXPECT_FALSE(PathExists(folder / "out"));
  folder.Write("in", "abc");
  // An output path in a missing folder also throws EInOutError.
  EXPECT_THROW(DecodeFileBase64ToFile(folder / "in", folder / "no/folder/out"), EInOutError);
}

}  // namespace
}  // namespace scrivet
