/*
 * Turns the bytes appended after an ELF executable's image into the script's twenty sections.
 * ReadAppendedPayload cuts out the bytes past the image end. LoadPayload parses them with
 * ParsePayloadSections, and when the payload's code page differs from the process code set it
 * converts the whole text and parses it again. ParsePayloadSections drives one TLineReader through
 * the sections in fixed order, restores escaped "$" parameters and checks that the per-command
 * sections match the command count.
 */
#include "setup/script/payload_reader.h"

#include <algorithm>

#include "setup/platform/elf_image.h"
#include "setup/platform/environment.h"
#include "setup/script/code_page.h"

namespace setup {

namespace {

// Every parse error message starts with this prefix, and the tests compare the full text.
std::string Damaged(const std::string& what) { return "The setup script is damaged: " + what; }

// Reads the payload's lines in order.
class TLineReader {
public:
  // The reader holds only a view, so the bytes must outlive it; every line it returns is copied
  // into its own std::string.
  explicit TLineReader(std::string_view bytes) : FBytes(bytes) {}

  bool AtEnd() const { return FPosition >= FBytes.size(); }

  // Returns the text up to the next CR or LF and steps over one CR LF pair, a lone CR or a lone
  // LF: "a\r\r\nb" yields "a", then "", then "b". At the end it returns an empty line without
  // moving.
  std::string NextLine() {
    const std::size_t start = FPosition;
    FPosition = std::min(FBytes.find_first_of("\r\n", start), FBytes.size());
    std::string line(FBytes.substr(start, FPosition - start));
    // A final line ending leaves FPosition at the size, so AtEnd becomes true and no extra empty
    // line is read.
    if (FPosition < FBytes.size()) {
      if (FBytes[FPosition] == '\r' && FPosition + 1 < FBytes.size() && FBytes[FPosition + 1] == '\n')
        FPosition += 2;
      else
        ++FPosition;
    }
    return line;
  }

  // A "list" section: lines up to the terminator "$". The lines are counted first, so that the
  // list takes its room once (the parameter block of a large script has millions of lines).
  TStringList List(int section) {
    TStringList lines;
    // The count stops at the same "$" line that ends the loop below. When there is none, it counts
    // every remaining line and the loop then throws.
    lines.reserve(CountListLines());
    while (true) {
      if (AtEnd()) throw ESetupError(Damaged("section " + std::to_string(section) + " has no end"));
      std::string line = NextLine();
      // Only a line that is exactly "$" ends a list, so "$$" and "$DOLLAR$" stay as content; a
      // lone "$" parameter is only produced afterwards, by RestoreEscapedDollars.
      if (line == "$") return lines;
      lines.push_back(std::move(line));
    }
  }

  // A "line" section.
  std::string Line(int section) {
    // Unlike List, an empty line counts as present; only running out of bytes is an error.
    if (AtEnd()) throw ESetupError(Damaged("section " + std::to_string(section) + " is missing"));
    return NextLine();
  }

private:
  // The lines from here to the next line that is exactly "$" (or to the end).
  std::size_t CountListLines() const {
    std::size_t count = 0;
    std::size_t position = FPosition;
    while (position < FBytes.size()) {
      const std::size_t end = std::min(FBytes.find_first_of("\r\n", position), FBytes.size());
      if (FBytes.substr(position, end - position) == "$") break;
      ++count;
      position = end;
      if (position < FBytes.size()) {
        position +=
            FBytes[position] == '\r' && position + 1 < FBytes.size() && FBytes[position + 1] == '\n' ? 2 : 1;
      }
    }
    return count;
  }

  std::string_view FBytes;
  std::size_t FPosition = 0;
};

}  // namespace

// Both escapes become "$". A line such as "$$", or text that only contains an escape, is left as
// it is.
void RestoreEscapedDollars(TStringList& parameterBlock) {
  for (std::string& line : parameterBlock)
    if (line == "$WILD_DOLLAR$") line = "$";
  for (std::string& line : parameterBlock)
    if (line == "$DOLLAR$") line = "$";
}

TScriptLists ParsePayloadSections(std::string_view bytes) {
  TLineReader reader(bytes);
  TScriptLists lists;
  // The calls follow payload order and each one consumes its lines, so swapping two reads would
  // misassign every later section.
  lists.FCommandNames = reader.List(1);
  lists.FCommandIds = reader.List(2);
  lists.FParameterBlock = reader.List(3);
  RestoreEscapedDollars(lists.FParameterBlock);
  lists.FFlags = reader.List(4);
  lists.FProductCode = reader.Line(5);
  lists.FTitle = reader.Line(6);
  lists.FPluginCommands = reader.List(7);
  // Section 8 is six bare lines with no terminator, so a payload cut anywhere inside them reports
  // section 8.
  lists.FPublisher = reader.Line(8);
  lists.FContact = reader.Line(8);
  lists.FHelpLink = reader.Line(8);
  lists.FUpdateInfoLink = reader.Line(8);
  lists.FComments = reader.Line(8);
  lists.FDisplayVersion = reader.Line(8);
  lists.FWebMediaTable = reader.List(9);
  lists.FMediaFolders = reader.List(10);
  lists.FCacheMode = reader.Line(11);
  lists.FComponentTable = reader.List(12);
  lists.FRevisionCode = reader.Line(13);
  lists.FFileTable = reader.List(14);
  lists.FOfferLanguageChoice = reader.Line(15);
  lists.FDefaultLanguage = reader.Line(16);
  lists.FCommandHeaders = reader.List(17);
  lists.FCompilerVariables = reader.List(18);
  lists.FCodePage = reader.Line(19);
  lists.FLineMap = reader.List(20);

  // Sections 2, 4, 10 and 20 are indexed by command, so each must hold exactly one line per name
  // in section 1. For example, 2 names with 1 flag line give "section 4 has 1 lines for 2
  // commands".
  const std::size_t count = lists.FCommandNames.size();
  const std::pair<int, const TStringList*> perCommand[] = {{2, &lists.FCommandIds},
                                                           {4, &lists.FFlags},
                                                           {10, &lists.FMediaFolders},
                                                           {20, &lists.FLineMap}};
  for (const auto& [section, list] : perCommand) {
    if (list->size() != count)
      throw ESetupError(Damaged("section " + std::to_string(section) + " has " +
                                std::to_string(list->size()) + " lines for " +
                                std::to_string(count) + " commands"));
  }
  return lists;
}

TScriptLists LoadPayload(std::string_view bytes) {
  // The first parse runs on the unconverted bytes; it yields section 19's code page and already
  // checks the structure.
  TScriptLists lists = ParsePayloadSections(bytes);
  // The structure (CR, LF, "$") is ASCII in every code page a payload may use, so the whole text
  // is converted once and read again.
  const std::string from = lists.FCodePage.empty() ? ProcessCodeSet() : CodeSetOf(lists.FCodePage);
  const std::string to = ProcessCodeSet();
  if (SameCodeSet(from, to)) return lists;
  const std::string converted = ConvertCodePage(std::string(bytes), from, to);
  // When the conversion changes no byte, the first parse already holds the right texts.
  if (converted == bytes) return lists;
  const std::string codePage = lists.FCodePage;
  lists = TScriptLists();  // one set of lists at a time
  lists = ParsePayloadSections(converted);
  // Section 19 keeps the payload's own text rather than the converted one.
  lists.FCodePage = codePage;
  return lists;
}

std::string ReadAppendedPayload(IEnvironment& environment, const std::string& executablePath) {
  // ElfImageEnd gives the offset where the executable image ends; everything from there to the
  // file size is payload.
  const std::optional<std::uint64_t> imageEnd = ElfImageEnd(environment, executablePath);
  if (!imageEnd) throw ESetupError("Cannot read the executable image of " + executablePath);
  const std::uint64_t size = environment.FileInfo(executablePath).Size;
  // A file no longer than its image has nothing appended, which is not an error here;
  // LoadPayloadFromExecutable turns the empty result into ENoPayload.
  if (size <= *imageEnd) return std::string();
  std::string bytes;
  const TStatus read = environment.ReadFileRange(executablePath, *imageEnd, size - *imageEnd, bytes);
  if (!read.Ok()) throw ESetupError(read.Message());
  // A short read is reported as an error instead of being parsed as a cut payload that would
  // surface as a damaged section.
  if (bytes.size() != size - *imageEnd)
    throw ESetupError("Cannot read the setup script of " + executablePath);
  return bytes;
}

TScriptLists LoadPayloadFromExecutable(IEnvironment& environment, const std::string& executablePath) {
  const std::string bytes = ReadAppendedPayload(environment, executablePath);
  if (bytes.empty()) throw ENoPayload();
  return LoadPayload(bytes);
}

}  // namespace setup
