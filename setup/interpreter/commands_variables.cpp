/*
 * Implements the variable commands and registers them with the handler table: set, localize, case
 * and path conversion, replace, parse, arithmetic, environment lookup, temporary files and
 * expression evaluation. Most handlers read their parameters through TCommandCall and store the
 * result into a variable named by a parameter. ReplaceText, ExtractPathPart and Calculate are
 * exported helpers. Calculate works on a TGenerator that Mathematics copies from the interpreter
 * context and writes back, so the random generator state persists between calls.
 */
#include "setup/interpreter/commands_variables.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <random>
#include <vector>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/interpreter_progress.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/environment.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/variable_manager.h"
#include "setup/script/expression_evaluator.h"

namespace setup {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Upper or lower case through the C library's locale (multibyte aware); ASCII when the text does
// not decode in it.
std::string ConvertLetterCase(const std::string& text, bool upper) {
  std::mbstate_t state{};
  // One wide character per input byte plus a terminator is always enough, because each multibyte
  // character takes at least one byte.
  std::vector<wchar_t> wide(text.size() + 1);
  const char* source = text.c_str();
  const std::size_t count = std::mbsrtowcs(wide.data(), &source, wide.size(), &state);
  // An embedded NUL would end the conversion early and drop the rest of the text. Such text
  // therefore takes the ASCII path, like text that does not decode.
  if (count == static_cast<std::size_t>(-1) || text.find('\0') != std::string::npos) {
    std::string result = text;
    for (char& c : result) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
  }
  for (std::size_t i = 0; i < count; ++i) {
    wide[i] = static_cast<wchar_t>(upper ? std::towupper(static_cast<wint_t>(wide[i]))
                                         : std::towlower(static_cast<wint_t>(wide[i])));
  }
  wide[count] = L'\0';
  std::string result;
  char buffer[MB_LEN_MAX];
  std::mbstate_t out{};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = std::wcrtomb(buffer, wide[i], &out);
    // If a converted character cannot be encoded back, the original text is returned unchanged.
    if (n == static_cast<std::size_t>(-1)) return text;
    result.append(buffer, n);
  }
  return result;
}

// The value of the variable named by parameter k, read as a path text.
std::string PathValueOf(const TCommandCall& call, int k) {
  TVariableManager& variables = call.Variables();
  // The value is expanded first, then doubled backslashes are reduced.
  return ReduceDoubledBackslashes(variables.Expand(variables.GetValue(call.VariableName(k))));
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Position after the root of a path ("C:\", "\\server\share\", "/", "//server/share/"); 0 for a
// relative path.
std::size_t RootLength(const std::string& path) {
  // "C:\\x" gives 3, while a drive-relative "C:x" gives 2.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // Network root: two separators, the server, a separator, the share, a separator.
    std::size_t position = path.find_first_of("/\\", 2);
    if (position == std::string::npos) return path.size();
    position = path.find_first_of("/\\", position + 1);
    return position == std::string::npos ? path.size() : position + 1;
  }
  if (!path.empty() && IsSeparator(path[0])) return 1;
  return 0;
}

}  // namespace

std::string ReplaceText(const std::string& text, const std::string& search,
                        const std::string& replacement, bool ignoreCase, bool replaceAll) {
  // An empty search text returns the input unchanged; otherwise find would match it at every
  // position.
  if (search.empty()) return text;
  // Only ASCII letters are lowered, so lengths do not change. Positions found in haystack
  // therefore index the original text, and unmatched parts keep their case.
  const std::string haystack = ignoreCase ? LowerAscii(text) : text;
  const std::string needle = ignoreCase ? LowerAscii(search) : search;
  std::string result;
  std::size_t position = 0;
  while (true) {
    const std::size_t found = haystack.find(needle, position);
    if (found == std::string::npos) break;
    result.append(text, position, found - position);
    result += replacement;
    // The search resumes after the match, so inserted replacement text is never searched again.
    position = found + needle.size();
    if (!replaceAll) break;
  }
  result.append(text, position, std::string::npos);
  return result;
}

std::string ExtractPathPart(const std::string& path, int mode) {
  // ':' also ends a folder, so "C:name.txt" gives the name "name.txt".
  const std::size_t lastDelimiter = path.find_last_of("/\\:");
  const std::size_t nameStart = lastDelimiter == std::string::npos ? 0 : lastDelimiter + 1;
  const std::string name = path.substr(nameStart);
  // Only the last dot counts: for "a.tar.gz", mode 1 gives "a.tar" and mode 2 gives "gz".
  const std::size_t dot = name.rfind('.');
  switch (mode) {
    case 0:
      return name;
    case 1:
      return dot == std::string::npos ? name : name.substr(0, dot);
    case 2:
      return dot == std::string::npos ? std::string() : name.substr(dot + 1);
    case 3:
      // Mode 3 returns the folder, keeping its trailing delimiter.
      return path.substr(0, nameStart);
    // Mode 4 returns the parent folder. For "C:\\a\\b\\f.txt", the folder "C:\\a\\b\\" loses its
    // final separator, and the cut after the previous separator gives "C:\\a\\". A folder that is
    // only a root is returned as it is.
    case 4: {
      std::string folder = path.substr(0, nameStart);
      const std::size_t root = RootLength(folder);
      if (folder.size() <= root) return folder;
      if (IsSeparator(folder.back())) folder.pop_back();
      const std::size_t parent = folder.find_last_of("/\\:");
      // A one-part relative folder such as "a\\" has no parent and gives an empty text.
      return parent == std::string::npos ? std::string() : folder.substr(0, parent + 1);
    }
    case 5: {
      const std::size_t root = RootLength(path);
      if (root == 0) return std::string();
      std::string result = path.substr(0, root);
      // Mode 5 returns the root. A missing separator is added as '/' if the path contains one,
      // otherwise as '\\', so "C:x" gives "C:\\".
      if (!IsSeparator(result.back())) result += path.find('/') != std::string::npos ? '/' : '\\';
      return result;
    }
    case 6:
      return ReduceDoubledBackslashes(path);
    default:
      // Unknown modes return the path unchanged.
      return path;
  }
}

std::optional<std::string> Calculate(int code, const std::string& operandA,
                                     const std::string& operandB, TGenerator& generator) {
  // Codes outside 0..15 give no result, and Mathematics then stores an empty text.
  if (code < 0 || code > 15) return std::nullopt;
  std::int64_t a = 0;
  std::int64_t b = 0;
  // Code 11 never parses A as a number; it uses A's first byte.
  if (code != 11) {
    const auto value = TryTextToInt64(operandA);
    if (!value) return std::nullopt;
    a = *value;
  }
  // B is parsed only for the binary codes 0 to 9 and 13. Other codes ignore B even when it is not
  // a number.
  if (code <= 9 || code == 13) {
    const auto value = TryTextToInt64(operandB);
    if (!value) return std::nullopt;
    b = *value;
  }
  // Adding, subtracting and multiplying on unsigned values wraps modulo 2^64 instead of
  // overflowing. For example, INT64_MAX + 1 gives INT64_MIN.
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  auto number = [](std::uint64_t bits) { return std::to_string(static_cast<std::int64_t>(bits)); };
  switch (code) {
    case 0: return number(ua + ub);
    case 1: return number(ua - ub);
    case 2: return number(ua * ub);
    case 3:
    case 4:
      // A zero divisor, and INT64_MIN / -1 (which does not fit in 64 bits), give no result.
      // Division truncates toward zero: -7 / 2 gives -3 and -7 % 2 gives -1.
      if (b == 0 || (a == INT64_MIN && b == -1)) return std::nullopt;
      return std::to_string(code == 3 ? a / b : a % b);
    case 5: return number(ua & ub);
    case 6: return number(ua | ub);
    case 7: return number(ua ^ ub);
    // Shift counts outside 0..63 give 0. The right shift is logical, so -1 shifted right by 1
    // gives INT64_MAX.
    case 8: return number(b < 0 || b > 63 ? 0 : ua << b);
    case 9: return number(b < 0 || b > 63 ? 0 : ua >> b);
    case 10: return number(~ua);
    case 11:
      if (operandA.empty()) return std::nullopt;
      return std::to_string(static_cast<unsigned char>(operandA[0]));
    // Only the low 8 bits are kept, as one byte: 321 gives byte 65, "A".
    case 12: return std::string(1, static_cast<char>(ua & 0xFF));
    case 13:
      // Sets the multiplier and increment from the low 32 bits of A and B; the returned value is
      // their sum.
      generator.A = static_cast<std::int32_t>(static_cast<std::uint32_t>(ua));
      generator.C = static_cast<std::int32_t>(static_cast<std::uint32_t>(ub));
      return number(ua + ub);
    case 14:
      // Sets X from the low 32 bits of A and returns it as a signed 32-bit number.
      generator.X = static_cast<std::int32_t>(static_cast<std::uint32_t>(ua));
      return std::to_string(generator.X);
    case 15: {
      // The step is computed in uint32, so it wraps modulo 2^32. X is stored as the signed result
      // modulo 32767, and the return is that result modulo A. The state advances before the zero
      // check, so a zero A still uses up a step.
      const std::uint32_t product = static_cast<std::uint32_t>(generator.A) *
                                        static_cast<std::uint32_t>(generator.X) +
                                    static_cast<std::uint32_t>(generator.C);
      const auto t = static_cast<std::int32_t>(product);
      generator.X = t % 32767;
      if (a == 0) return std::nullopt;
      return std::to_string(static_cast<std::int64_t>(t) % a);
    }
    default: return std::nullopt;
  }
}

namespace {

void CmdSetVariable(TCommandCall& call) {
  TInterpreterContext& context = call.Context();
  TVariableManager& variables = call.Variables();
  // The raw, unexpanded name is used so that the persistence marker and its suffix can be found
  // and removed.
  std::string name = call.Raw(1);
  bool persistent = false;
  const std::size_t marker = name.find(PersistentVariableMarker);
  if (marker != std::string::npos) {
    // Only the exact text "TRUE" after the marker makes the variable persistent. The marker and
    // suffix are always removed from the name.
    persistent = name.substr(marker + std::string(PersistentVariableMarker).size()) == "TRUE";
    name.erase(marker);
  }
  // A non-empty VariableNameOf result replaces the name before the value is stored.
  if (const std::string referenced = VariableNameOf(name); !referenced.empty()) name = referenced;
  const std::string value = call.Text(2);
  call.StoreVariable(name, value, "Set Variable Action");

  if (persistent) {
    // The name is added to the persistent list once, compared in upper case; the first spelling is
    // kept.
    auto& names = context.Cache.PersistentNames();
    const std::string upper = UpperText(name);
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& each) { return UpperText(each) == upper; });
    if (!known) names.push_back(name);
  }
  const std::string upper = UpperText(name);
  // Names are compared in upper case. ABORT also copies its value into DRAV_IsCancelled.
  if (upper == "ABORT") variables.SetVariable("DRAV_IsCancelled", value, "Set Variable Tricke");
  // The timeout falls back to 10 when the value is not a 32-bit integer.
  if (upper == "DRAV_TIMEOUT") context.EngineTimeout = TryTextToInt32(value).value_or(10);
  if (upper == "PROGRESS" || upper == "PROGRESSTEXT") RefreshProgressDisplay(context, true);
}

void CmdLocalizationVariable(TCommandCall& call) {
  const std::string name = call.Raw(1);
  std::string value = call.Raw(2);
  TVariableManager& variables = call.Variables();
  // The value is localized only while LANGUAGE is non-empty, and it is expanded in both cases.
  if (!variables.GetValue("LANGUAGE").empty()) {
    value = call.Context().Script.LocalizeParameter(value, LocalizationKey(name), 1);
  }
  call.StoreResult(1, variables.Expand(value));
}

void CmdConvertCase(TCommandCall& call) {
  call.StoreResult(1, ConvertLetterCase(PathValueOf(call, 1), call.Truth(2)));
}

void CmdConvertPath(TCommandCall& call) {
  // This platform has no short (8.3) names, and a name that the file system finds is already the
  // name it reports, so both forms are the path itself.
  TVariableManager& variables = call.Variables();
  // The variable's value is expanded as a path and stored back unchanged otherwise.
  call.StoreResult(1, variables.ExpandPath(variables.GetValue(call.VariableName(1))));
}

void CmdReplaceString(TCommandCall& call) {
  const std::string name = call.VariableName(1);
  // Line breaks in all three texts become newline tokens, so search text containing breaks matches
  // the same form. The result is converted back before it is stored.
  const std::string value = TextToNewlineTokens(call.Variables().GetValue(name));
  const std::string search = TextToNewlineTokens(call.Text(2));
  const std::string replacement = TextToNewlineTokens(call.Text(3));
  const std::string replaced = ReplaceText(value, search, replacement, call.Truth(4), call.Truth(5));
  call.StoreVariable(name, NewlineTokensToText(replaced), call.DefaultReason());
}

void CmdExtractPath(TCommandCall& call) {
  const int mode = call.Number(2);
  call.StoreResult(1, ExtractPathPart(PathValueOf(call, 1), mode));
}

void CmdParseString(TCommandCall& call) {
  const std::string text = call.Text(1);
  const std::string pattern = call.Text(2);
  const int mode = call.Number(5);
  const bool trim = call.Truth(6);
  const bool ignoreCase = call.Truth(7);
  // The lowered copies are used only for searching; both results are cut from the original text.
  const std::string haystack = ignoreCase ? LowerAscii(text) : text;
  const std::string needle = ignoreCase ? LowerAscii(pattern) : pattern;
  std::string left;
  std::string right;
  switch (mode) {
    case 0: {
      // Mode 0 splits at the first match. With no match, or an empty pattern, the whole text goes
      // left.
      const std::size_t found = needle.empty() ? std::string::npos : haystack.find(needle);
      if (found == std::string::npos) {
        left = text;
      } else {
        left = text.substr(0, found);
        right = text.substr(found + needle.size());
      }
      break;
    }
    case 1: {
      // Mode 1 splits at the last match. With no match, the whole text goes right.
      const std::size_t found = needle.empty() ? std::string::npos : haystack.rfind(needle);
      if (found == std::string::npos) {
        right = text;
      } else {
        left = text.substr(0, found);
        right = text.substr(found + needle.size());
      }
      break;
    }
    case 2: {
      // Mode 2 reads the pattern as a count of leading bytes: "abcdef" with 2 gives "ab" and
      // "cdef". A count above the length is clamped, and a count of zero or less puts everything
      // right.
      const std::int32_t count = TextToInt32(pattern);
      const std::size_t n = count <= 0 ? 0 : std::min<std::size_t>(count, text.size());
      left = text.substr(0, n);
      right = text.substr(n);
      break;
    }
    case 3: {
      // Mode 3 counts trailing bytes: "abcdef" with 2 gives "abcd" and "ef". A count of zero or
      // less leaves both sides empty.
      const std::int32_t count = TextToInt32(pattern);
      if (count > 0) {
        const std::size_t n = std::min<std::size_t>(count, text.size());
        left = text.substr(0, text.size() - n);
        right = text.substr(text.size() - n);
      }
      break;
    }
    // Other modes store empty texts on both sides.
    default:
      break;
  }
  if (trim) {
    left = Trimmed(left);
    right = Trimmed(right);
  }
  call.StoreResult(3, left);
  call.StoreResult(4, right);
}

void CmdMathematics(TCommandCall& call) {
  const std::string name = call.VariableName(4);
  TVariableManager& variables = call.Variables();
  // An absent result variable is defined, in upper case and empty, so it exists even when no
  // result is produced.
  if (!name.empty() && !variables.Exists(name)) {
    variables.DefineVariable(UpperText(name), std::string(), call.DefaultReason());
  }
  TInterpreterContext& context = call.Context();
  // The generator state is copied out and written back after every call, so codes 13 to 15 update
  // the context.
  TGenerator generator{context.GeneratorA, context.GeneratorC, context.GeneratorX};
  // A non-numeric operation code skips Calculate and stores an empty text.
  const auto code = TryTextToInt32(call.Raw(3));
  std::optional<std::string> result;
  if (code) result = Calculate(*code, call.Text(1), call.Text(2), generator);
  context.GeneratorA = generator.A;
  context.GeneratorC = generator.C;
  context.GeneratorX = generator.X;
  call.StoreResult(4, result.value_or(std::string()));
}

void CmdGetEnvironment(TCommandCall& call) {
  const std::string name = call.Text(1);
  std::string result;
  if (name.empty()) {
    // An empty name returns the whole environment as one text.
    result = EnvironmentAsText(call.Environment());
  } else {
    // A missing variable yields "%NAME%". The value is cut to 266240 bytes.
    result = call.Environment().Variable(name).value_or("%" + name + "%");
    if (result.size() > 266240) result.resize(266240);
  }
  call.StoreResult(2, result);
}

void CmdGetTemporaryFile(TCommandCall& call) {
  std::string folder = ToFileSystemPath(call.Variables().GetValue("TEMPDIR"));
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string result;
  std::random_device seed;
  std::mt19937 random(seed());
  // Each name is "wdm", four hex digits and ".tmp"; for example, 0x1A2F gives "wdm1A2F.tmp".
  std::uniform_int_distribution<unsigned> digits(0, 0xFFFF);
  static const char* hex = "0123456789ABCDEF";
  // Up to 1000 names are tried. Exclusive creation never reuses an existing file: AlreadyExists
  // tries another name, any other error stops, and the result stays empty. A created file is left
  // in place with mode 0600.
  for (int attempt = 0; attempt < 1000 && result.empty(); ++attempt) {
    const unsigned number = digits(random);
    std::string name = "wdm";
    for (int shift = 12; shift >= 0; shift -= 4) name += hex[(number >> shift) & 0xF];
    const std::string path = folder + name + ".tmp";
    const TStatus created = call.Environment().CreateExclusiveFile(path, 0600);
    if (created.Ok()) {
      result = path;
    } else if (created.Code() != TStatusCode::AlreadyExists) {
      break;
    }
  }
  call.StoreResult(1, result);
}

void CmdEvaluateExpression(TCommandCall& call) {
  const std::string name = call.VariableName(2);
  TVariableManager& variables = call.Variables();
  // As in Mathematics, the result variable is defined before it is stored.
  if (!name.empty() && !variables.Exists(name)) {
    variables.DefineVariable(UpperText(name), std::string(), call.DefaultReason());
  }
  call.StoreResult(2, EvaluateExpression(call.Text(1)));
}

}  // namespace

void RegisterVariableCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::SetVariable, CmdSetVariable);
  handlers.Register(TCommandId::LocalizationVariable, CmdLocalizationVariable);
  handlers.Register(TCommandId::ConvertCase, CmdConvertCase);
  handlers.Register(TCommandId::ConvertPath, CmdConvertPath);
  handlers.Register(TCommandId::ReplaceString, CmdReplaceString);
  handlers.Register(TCommandId::ExtractPath, CmdExtractPath);
  handlers.Register(TCommandId::ParseString, CmdParseString);
  handlers.Register(TCommandId::Mathematics, CmdMathematics);
  handlers.Register(TCommandId::GetEnvironment, CmdGetEnvironment);
  handlers.Register(TCommandId::GetTemporaryFile, CmdGetTemporaryFile);
  handlers.Register(TCommandId::EvaluateExpression, CmdEvaluateExpression);
}

}  // namespace setup
