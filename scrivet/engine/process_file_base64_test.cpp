/*
 * Drives the encode and decode processors end to end in a temporary folder. Each test builds a
 * parameter list and runs Execute through a fresh processor, then checks the recorded message
 * boxes, the bytes of the files written and, in one test, the trace lines. The fixture creates
 * data/ (holding a binary report.pdf, notes.txt, .hidden and sub/deep.txt) and an empty out/. It
 * also switches the code page to UTF-8 and wires the recording message box, progress indicator and
 * null pump into the engine context. Expected Base64 is computed with EncodeBase64, so the tests
 * fix file handling and naming rather than the codec itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scrivet/engine/base64_codec.h"
#include "scrivet/engine/code_page.h"
#include "scrivet/engine/process_file_decode_base64.h"
#include "scrivet/engine/process_file_encode_base64.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/testing/recording_message_box.h"
#include "scrivet/testing/recording_progress_indicator.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

using Texts = std::vector<std::string>;
using Boxes = std::vector<TRecordedBox>;

// The same text the processor lists: each entry followed by CR LF.
std::string Listing(const Texts& entries) {
  std::string listing;
  for (const std::string& entry : entries) listing += entry + "\r\n";
  return listing;
}

// The usage warning without its trailing listing. Verb and participle are passed in because the
// decode twin capitalizes them ("Decode", "Decoded").
std::string Usage(const std::string& command, const std::string& verb, const std::string& participle) {
  return "The \"" + command +
         "\" command must contain at least one parameter and the following three are the only acceptable: \r\n"
         "\r\n"
         "    1) \"-i\" - File(s) to " + verb + ".\r\n"
         "    2) \"-o\" (optional) - An existing output path to write the " + participle + " file(s) into.\r\n"
         "    3) \"-e\" (optional) - A new extension (without the leading \".\") to give the " + participle +
         " file(s) unless -o is a single file.\r\n"
         "\r\n"
         "The following are all the parameters and/or values found: \r\n";
}

// The head of the warning for bad values, which comes before the joined reports.
const std::string kInvalidEncode = "The \"FileEncodeBase64\" command has invalid parameter(s)...\r\n\r\n";

class Base64ProcessorTest : public testing::Test {
 protected:
  Base64ProcessorTest() {
    SetProcessCodePage("UTF-8");
    std::filesystem::create_directories(FFolder / "data/sub");
    std::filesystem::create_directories(FFolder / "out");
    // The explicit length 13 keeps the NUL and the 0xFF byte in the content.
    FReport = FFolder.Write("data/report.pdf", std::string("%PDF\0\xFF binary", 13));
    FNotes = FFolder.Write("data/notes.txt", "notes\r\n");
    FFolder.Write("data/.hidden", "h");
    FFolder.Write("data/sub/deep.txt", "deep");
  }

  // Builds a fresh list and processor for each call; the processor is destroyed when the call
  // returns, which ends its trace.
  void Encode(const Texts& entries) {
    TParametersList parameters;
    for (const std::string& entry : entries) parameters.Add(entry);
    TProcessFileEncodeBase64 processor(parameters, FContext);
    processor.Execute();
  }
  void Decode(const Texts& entries) {
    TParametersList parameters;
    for (const std::string& entry : entries) parameters.Add(entry);
    TProcessFileDecodeBase64 processor(parameters, FContext);
    processor.Execute();
  }
  // Files in `folder` of the test folder, sorted.
  Texts FilesIn(const std::string& folder) {
    Texts names;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder / folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first, so trace recording starts before everything else in the fixture and ends after
  // it.
  TScopedTraceRecording FTrace;
  TTempFolder FFolder;
  std::string FReport;
  std::string FNotes;
  TRecordingMessageBox FBoxes;
  TRecordingProgressIndicator FProgress;
  TNullMessagePump FPump;
  // Members are built in declaration order, so the box, indicator and pump exist before the
  // context that holds them.
  TEngineContext FContext{FBoxes, FProgress, FPump};
};

TEST_F(Base64ProcessorTest, EncodesBesideTheInputAndDecodesBack) {
  // With only -i there is one information box, and the output goes beside the input.
  Encode({"-i=" + FReport});
  EXPECT_EQ(FBoxes.Boxes, (Boxes{{TMessageKind::Information, "-i=" + FReport + "\r\n"}}));
  std::string encoded = FFolder / "data/report_base64.pdf";
  EXPECT_EQ(ReadBytes(encoded), EncodeBase64(ReadBytes(FReport)));
  // Decoding with default names adds a second "_base64", and the bytes come back as the original.
  Decode({"-i=" + encoded});
  EXPECT_EQ(ReadBytes(FFolder / "data/report_base64_base64.pdf"), ReadBytes(FReport));
}

TEST_F(Base64ProcessorTest, OutputNames) {
  struct {
    Texts Extra;
    std::string Output;
  } cases[] = {
      {{"-o=" + FFolder / "out"}, "out/report.pdf"},
      {{"-o=" + FFolder / "out/", "-e=b64"}, "out/report.b64"},
      {{"-e=b64"}, "data/report.b64"},
      {{"-o=" + FFolder / "out/single.txt"}, "out/single.txt"},
  };
  // Each case adds its switches after -i. "out" and "out/" both name the folder, and the fixed
  // file name single.txt receives the encoding as it stands.
  for (const auto& c : cases) {
    Texts entries = {"-i=" + FReport};
    entries.insert(entries.end(), c.Extra.begin(), c.Extra.end());
    Encode(entries);
    EXPECT_EQ(ReadBytes(FFolder / c.Output), EncodeBase64(ReadBytes(FReport))) << c.Output;
  }
  FFolder.Write("data/noext", "x");
  // A name with no extension gets the new one appended.
  Encode({"-i=" + FFolder / "data/noext", "-e=b64"});
  EXPECT_EQ(ReadBytes(FFolder / "data/noext.b64"), "eA==");
}

TEST_F(Base64ProcessorTest, AFolderInputTakesEveryFileDirectlyInIt) {
  // Here -o comes first on the line. The trailing "/" makes data/ a folder input, which takes
  // .hidden but not sub/deep.txt, and .hidden with -e=b64 becomes ".b64".
  Encode({"-o=" + FFolder / "out", "-i=" + FFolder / "data/", "-e=b64"});
  EXPECT_EQ(FilesIn("out"), (Texts{".b64", "notes.b64", "report.b64"}));
  EXPECT_EQ(ReadBytes(FFolder / "out/.b64"), "aA==");
}

TEST_F(Base64ProcessorTest, RelativeMasksAreTakenFromTheCurrentFolder) {
  // TCurrentFolder changes the current folder for this scope, and the relative mask is expanded
  // against it.
  TCurrentFolder current(FFolder / "data");
  Encode({"-i=*.txt"});
  EXPECT_EQ(ReadBytes(FFolder / "data/notes_base64.txt"), "bm90ZXMNCg==");
}

TEST_F(Base64ProcessorTest, OneOutputFileForManyInputsIsRefused) {
  std::string all = FFolder / "out/all.txt";
  // Both orders give the same refusal because -i is always checked before -o. "*.*" matches the
  // three files in data.
  for (const Texts& entries : {Texts{"-i=" + FFolder / "data/*.*", "-o=" + all},
                               Texts{"-o=" + all, "-i=" + FFolder / "data/*.*"}}) {
    FBoxes.Boxes.clear();
    Encode(entries);
    // The value warning is the last box, and the single output file is never created.
    EXPECT_EQ(FBoxes.Boxes.back(),
              (TRecordedBox{TMessageKind::Warning,
                            kInvalidEncode +
                                "A single output file has been requested but multiple files (3) have been "
                                "identified to be written to it.  Value given: \"" + all + "\"\r\n\r\n"}));
  }
  EXPECT_FALSE(PathExists(all));
}

TEST_F(Base64ProcessorTest, AnExtensionWithAnOutputFileIsRefused) {
  Texts entries = {"-i=" + FReport, "-o=" + FFolder / "out/all.txt", "-e=b64"};
  // Every value passes on its own, but the combination check refuses the line, so the boxes are
  // exactly the listing and that warning.
  Encode(entries);
  EXPECT_EQ(FBoxes.Boxes,
            (Boxes{{TMessageKind::Information, Listing(entries)},
                   {TMessageKind::Warning,
                    "When the \"FileEncodeBase64\" command -o parameter is used with a single output filename, the "
                    "-e parameter will not be accepted.\r\n\r\nThe following are all the parameters and/or values "
                    "found: \r\n" + Listing(entries)}}));
  EXPECT_EQ(FilesIn("out"), Texts{});
}

TEST_F(Base64ProcessorTest, BadValuesAreReportedTogether) {
  std::string missing = FFolder / "data/*.doc";
  std::string badOutput = FFolder / "nowhere/x.txt";
  // All three bad values land in one warning, in input, output, extension order.
  Encode({"-i=" + missing, "-o=" + badOutput, "-e=.b64"});
  EXPECT_EQ(FBoxes.Boxes.back().Text,
            kInvalidEncode + "The name of input file(s) to encode is not valid or does not exist.  Value given: \"" +
                missing + "\"\r\n\r\n" +
                "The name of the output directory or output file is not valid or does not exist.  Value given: \"" +
                badOutput + "\"\r\n\r\n" +
                "The file extension to give the output is not valid.  It must be valid extension without a leading "
                "\".\".  Value given: \".b64\"\r\n\r\n");
  FBoxes.Boxes.clear();
  // A folder without its trailing "/" is a mask in its parent folder and matches no file.
  Decode({"-i=" + FFolder / "data", "-e="});
  EXPECT_EQ(FBoxes.Boxes.back().Text,
            "The \"FileDecodeBase64\" command has invalid parameter(s)...\r\n\r\n"
            "The name of input file(s) to Decode is not valid or does not exist.  Value given: \"" +
                FFolder / "data" + "\"\r\n\r\n" +
                "The file extension to give the output is not valid.  It must be valid extension without a leading "
                "\".\".  Value given: \"\"\r\n\r\n");
}

TEST_F(Base64ProcessorTest, ForeignSwitchesShowTheUsage) {
  Texts entries = {"-i=" + FReport, "-c=1"};
  // A foreign -c brings the usage text, followed by the listing.
  Encode(entries);
  EXPECT_EQ(FBoxes.Boxes, (Boxes{{TMessageKind::Information, Listing(entries)},
                                 {TMessageKind::Warning, Usage("FileEncodeBase64", "encode", "encoded") +
                                                             Listing(entries)}}));
  FBoxes.Boxes.clear();
  // An empty list still shows an empty information box, and the usage is followed by an empty
  // listing.
  Decode({});
  EXPECT_EQ(FBoxes.Boxes, (Boxes{{TMessageKind::Information, ""},
                                 {TMessageKind::Warning, Usage("FileDecodeBase64", "Decode", "Decoded")}}));
}

TEST_F(Base64ProcessorTest, AnOutputThatWouldReplaceAnInputIsRefusedAndNothingIsWritten) {
  std::string notesBefore = ReadBytes(FNotes);
  // The input's own folder without a new extension; an extension equal to the input's.
  for (const Texts& entries : {Texts{"-i=" + FNotes, "-o=" + FFolder / "data/"}, Texts{"-i=" + FNotes, "-e=txt"},
                               Texts{"-i=" + FNotes, "-o=" + FNotes}}) {
    // Three lines would each write notes.txt over itself: its own folder as -o, its own extension
    // as -e, and the file itself as -o. Each gives the listing plus one clash warning and leaves
    // the file unchanged.
    FBoxes.Boxes.clear();
    Encode(entries);
    ASSERT_EQ(FBoxes.Boxes.size(), 2u);
    EXPECT_EQ(FBoxes.Boxes[1],
              (TRecordedBox{TMessageKind::Warning,
                            "The \"FileEncodeBase64\" command would write over one of its own input files, so "
                            "nothing was written.\r\n\r\nInput file -> output file that would replace an input:\r\n"
                            "    \"" + FNotes + "\" -> \"" + FNotes + "\"\r\n"}));
    EXPECT_EQ(ReadBytes(FNotes), notesBefore);
  }
  // Names typed relative to the current folder are shown in full, both of them.
  {
    TCurrentFolder inData(FFolder / "data");
    FBoxes.Boxes.clear();
    // "./" ends in a delimiter, so it names the current folder as the output folder, which makes
    // the output notes.txt again.
    Encode({"-i=notes.txt", "-o=./"});
    ASSERT_EQ(FBoxes.Boxes.size(), 2u);
    EXPECT_EQ(FBoxes.Boxes[1].Text.substr(FBoxes.Boxes[1].Text.find("    ")),
              "    \"" + FNotes + "\" -> \"" + FNotes + "\"\r\n");
  }
  // Another name of the same file.
  std::filesystem::create_symlink(FNotes, FFolder / "out/link.txt");
  FBoxes.Boxes.clear();
  // The link's name differs from the input's, so only the device and inode comparison sees the
  // clash.
  Encode({"-i=" + FNotes, "-o=" + FFolder / "out/link.txt"});
  ASSERT_EQ(FBoxes.Boxes.size(), 2u);
  EXPECT_NE(FBoxes.Boxes[1].Text.find(" -> \"" + FFolder / "out/link.txt" + "\"\r\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(FNotes), notesBefore);
}

TEST_F(Base64ProcessorTest, TwoInputsWithOneOutputAreRefusedAndNothingIsWritten) {
  // notes.md joins notes.txt under the mask notes.*, and two more dot files join .hidden under .*.
  FFolder.Write("data/notes.md", "other notes");
  FFolder.Write("data/.profile", "p");
  FFolder.Write("data/.bashrc", "b");
  const std::string data = FFolder / "data";
  struct TCase {
    Texts Entries;
    std::string Shared;  // the warning's lines after its head
  };
  const std::vector<TCase> cases = {
      {{"-i=" + data + "/notes.*", "-e=b64"},
       "    \"" + data + "/notes.md\", \"" + data + "/notes.txt\" -> \"" + data + "/notes.b64\"\r\n"},
      {{"-i=" + data + "/.*", "-o=" + FFolder / "out", "-e=b64"},
       "    \"" + data + "/.bashrc\", \"" + data + "/.hidden\", \"" + data + "/.profile\" -> \"" + FFolder /
           "out/.b64\"\r\n"},
  };
  for (const TCase& c : cases) {
    // Listings of both folders taken before and after show that nothing was written.
    const std::string before = ListFolder(data) + "|" + ListFolder(FFolder / "out");
    FBoxes.Boxes.clear();
    Encode(c.Entries);
    ASSERT_EQ(FBoxes.Boxes.size(), 2u) << c.Entries[0];
    std::string text = FBoxes.Boxes[1].Text;
    // The inputs are listed in the order the folder gave them.
    std::string shared = text.substr(text.find("\r\n\r\n") + 4);
    EXPECT_EQ(text.substr(0, text.find("\r\n\r\n")),
              "The \"FileEncodeBase64\" command would write two or more of its input files into the same output "
              "file, so nothing was written.");
    EXPECT_EQ(shared.substr(0, shared.find("\r\n") + 2), "Input files -> the output file they would share:\r\n");
    // The folder's order is not fixed, so only the presence of one input per case is checked, not
    // the whole line.
    for (const std::string& input : {data + "/notes.md", data + "/.bashrc"}) {
      if (c.Shared.find(input) != std::string::npos) {
        EXPECT_NE(shared.find(input), std::string::npos) << shared;
      }
    }
    // The shared output name is cut from the expected line after its last " -> " and then looked
    // for in the warning.
    EXPECT_NE(shared.find(" -> \"" + c.Shared.substr(c.Shared.rfind(" -> \"") + 5)), std::string::npos) << shared;
    EXPECT_EQ(ListFolder(data) + "|" + ListFolder(FFolder / "out"), before) << "nothing written";
  }
}

TEST_F(Base64ProcessorTest, AnOutputMayReplaceAnotherInputOfTheLine) {
  // Encoding a folder a second time: notes.txt's output replaces the input notes_base64.txt, which
  // is itself encoded into notes_base64_base64.txt. Either order of the two gives the same files.
  std::string first = EncodeBase64(ReadBytes(FNotes));
  std::string second = FFolder.Write("data/notes_base64.txt", first);
  Encode({"-i=" + FFolder / "data/notes*.txt"});
  // There is one information box only: notes.txt's output is notes_base64.txt, which is another
  // input rather than itself, so no check refuses the line.
  EXPECT_EQ(FBoxes.Boxes.size(), 1u);
  // The second input ends with the same bytes whatever order the two conversions ran in.
  EXPECT_EQ(ReadBytes(second), first);
  EXPECT_EQ(ReadBytes(FFolder / "data/notes_base64_base64.txt"), EncodeBase64(first));
}

TEST_F(Base64ProcessorTest, DecodingIgnoresLineBreaksAndBlankLines) {
  // 200 bytes with the value i*7 taken modulo 256.
  std::string bytes(200, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::string text = EncodeBase64(bytes);
  std::string broken;
  // CRs are dropped and "\n\r\n\n" is inserted after every 30th character, giving line breaks and
  // blank lines of both kinds.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    broken += text[i];
    if (i % 30 == 29) broken += "\n\r\n\n";
  }
  std::string input = FFolder.Write("data/broken.b64", broken);
  // The output file is named with -o, so the decoded bytes go to out/decoded.bin.
  Decode({"-i=" + input, "-o=" + FFolder / "out/decoded.bin"});
  EXPECT_TRUE(ReadBytes(FFolder / "out/decoded.bin") == bytes);
}

TEST_F(Base64ProcessorTest, AnInputOnlyOptionConvertsNothing) {
  // -o alone passes every check, but no input was searched, so only the listing appears and
  // nothing is written.
  Encode({"-o=" + FFolder / "out/x.txt"});
  EXPECT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FilesIn("out"), Texts{});
}

TEST_F(Base64ProcessorTest, TracesTheNameParts) {
  Encode({"-i=" + FReport});
  // Lines recorded from the processor's trace and debug box during the call.
  const Texts& lines = FTrace.View.Lines;
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("fDirectory = >" + FFolder / "data" + "<"));
  EXPECT_TRUE(has("fFilePath = >" + FFolder / "data/" + "<"));
  EXPECT_TRUE(has("fFileName = >report.pdf<"));
  EXPECT_TRUE(has("fFileExtension = >.pdf<"));
  EXPECT_TRUE(has("Output Value =>" + FFolder / "data/report_base64.pdf" + "<"));
  EXPECT_TRUE(has("FileName=" + FReport));
  // A begin line starts with a tab and "BEG", followed by the class name and the convert name.
  EXPECT_TRUE(has("\tBEG    TProcessFileEncodeBase64.EncodeFileBase64"));
  // The processor is destroyed at the end of Encode, which makes the Destroy end the last line.
  EXPECT_EQ(lines.back(), "END    TProcessFileEncodeBase64.Destroy");
}

}  // namespace
}  // namespace scrivet
