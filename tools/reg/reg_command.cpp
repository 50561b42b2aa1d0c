/*
 * Parses reg-style arguments into TOptions and hands them to Query, Add or Delete, which work only
 * through the IRegistry passed in. Syntax errors and bad data are thrown as EUsage by ParseOptions
 * and MakeValue. RunRegCommand prints them with the usage text. Registry failures come back as
 * TRegStatus and are printed by Fail without the usage. Confirmation prompts read one line from
 * the given input stream. The `installed` form skips the parser and reads the installer's product
 * records from both hives.
 */
#include "tools/reg/reg_command.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>

#include "setup/installer/local_installer_service.h"

namespace setup {

namespace {

// Printed for help, and after the error line of every usage error.
const char* const kUsage =
    "Usage:\n"
    "  scrivetsetup-reg query  <key> [/v name | /ve] [/s] [/reg:32 | /reg:64]\n"
    "  scrivetsetup-reg add    <key> [/v name | /ve] [/t type] [/s separator] [/d data] [/f] [/reg:32 | /reg:64]\n"
    "  scrivetsetup-reg delete <key> [/v name | /ve | /va] [/f] [/reg:32 | /reg:64]\n"
    "  scrivetsetup-reg installed   (the installed products and how to remove them)\n"
    "Roots: HKLM, HKCU, HKCR, HKU, HKCC (or their long names).\n"
    "Types: REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE.\n";

// Lowers ASCII letters only; every other byte, including UTF-8 bytes, stays as it is. It is used
// for the operation, option names, value-name matching and prompt answers.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// KeyPath keeps the key as typed for messages and prompts, while Hive and Key hold the split form
// that the registry calls use.
struct TOptions {
  std::string Operation;
  std::string KeyPath;
  THive Hive = THive::LocalMachine;
  std::string Key;
  std::optional<std::string> ValueName;  // /v name, or "" for /ve
  bool AllValues = false;                // /va
  bool Recurse = false;                  // /s in query
  std::optional<std::string> Type;       // /t
  std::optional<std::string> Data;       // /d
  // The default separator is the two characters backslash and zero, not a NUL byte. So data typed
  // as a\0b splits into "a" and "b".
  std::string Separator = "\\0";         // /s in add
  bool Force = false;
  // Native unless /reg:32 or /reg:64 is given; when both appear, the last one wins.
  TRegView View = TRegView::Native;
};

// Caught only in RunRegCommand, which turns it into an "ERROR:" line followed by the usage text.
class EUsage : public std::exception {
public:
  explicit EUsage(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// A lone "/" or "-" is not an option, so as a key it fails SplitRegistryPath, and after the key it
// is reported as unexpected.
bool IsOption(const std::string& arg) { return arg.size() > 1 && (arg[0] == '/' || arg[0] == '-'); }

// The operation must come first and the key second. Every later argument must be an option, and
// options that take a value consume the argument after them.
TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions options;
  if (args.empty()) throw EUsage("Invalid syntax.");
  options.Operation = Lower(args[0]);
  if (options.Operation != "query" && options.Operation != "add" && options.Operation != "delete") {
    throw EUsage("Invalid syntax: unknown operation \"" + args[0] + "\".");
  }
  if (args.size() < 2 || IsOption(args[1])) throw EUsage("Invalid syntax: a key name is needed.");
  options.KeyPath = args[1];
  if (!SplitRegistryPath(options.KeyPath, options.Hive, options.Key)) {
    throw EUsage("Invalid key name \"" + options.KeyPath + "\".");
  }
  bool add = options.Operation == "add";
  for (size_t i = 2; i < args.size(); ++i) {
    if (!IsOption(args[i])) throw EUsage("Invalid syntax: unexpected \"" + args[i] + "\".");
    std::string name = Lower(args[i].substr(1));
    // Advances i past the value so the loop does not read it again as an option. At the end of
    // args it throws, naming the option.
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) throw EUsage("Invalid syntax: /" + name + " needs a value.");
      return args[++i];
    };
    if (name == "v") {
      // Only /v and /ve are checked for repeats; repeating any other option keeps its last value.
      if (options.ValueName) throw EUsage("Invalid syntax: /v or /ve given twice.");
      options.ValueName = next();
    } else if (name == "ve") {
      if (options.ValueName) throw EUsage("Invalid syntax: /v or /ve given twice.");
      options.ValueName = "";
    } else if (name == "va" && options.Operation == "delete") {
      options.AllValues = true;
    } else if (name == "s" && add) {
      options.Separator = next();
    } else if (name == "s" && options.Operation == "query") {
      options.Recurse = true;
    } else if (name == "t" && add) {
      options.Type = next();
    } else if (name == "d" && add) {
      options.Data = next();
    } else if (name == "f" && options.Operation != "query") {
      options.Force = true;
    } else if (name == "reg:32") {
      options.View = TRegView::View32;
    } else if (name == "reg:64") {
      options.View = TRegView::View64;
    } else {
      throw EUsage("Invalid syntax: unknown option \"" + args[i] + "\".");
    }
  }
  if (options.AllValues && options.ValueName) throw EUsage("Invalid syntax: /va with /v or /ve.");
  return options;
}

// A decimal number, or a hexadecimal one after "0x"; a leading zero does not make it octal.
std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t limit) {
  // "0x" alone is too short to count as hexadecimal, so it fails the decimal digit check. Checking
  // the characters before stoull rejects signs and blanks, which stoull would otherwise accept.
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hexadecimal ? text.substr(2) : text;
  if (digits.empty() || digits.find_first_not_of(hexadecimal ? "0123456789abcdefABCDEF" : "0123456789") !=
                            std::string::npos) {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  // stoull throws out_of_range beyond 64 bits, for example on 0x1FFFFFFFFFFFFFFFF, and that
  // becomes nullopt.
  try {
    number = std::stoull(digits, nullptr, hexadecimal ? 16 : 10);
  } catch (...) {
    return std::nullopt;
  }
  // For REG_DWORD the limit is 0xFFFFFFFF, so 4294967296 is rejected there but accepted for
  // REG_QWORD.
  if (number > limit) return std::nullopt;
  return number;
}

// Empty text gives no items, and an empty separator gives the whole text as one item. At npos, at
// - start exceeds what is left, so substr takes the rest. For example, "a#b#" with "#" gives "a",
// "b" and "".
std::vector<std::string> SplitBy(const std::string& text, const std::string& separator) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  size_t start = 0;
  while (true) {
    size_t at = separator.empty() ? std::string::npos : text.find(separator, start);
    items.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + separator.size();
  }
  return items;
}

// Builds the value that `add` writes; throws EUsage on data that the type cannot hold.
TRegValue MakeValue(const TOptions& options) {
  // Without /t the type is REG_SZ. Without /d the data is empty, which the number types read as 0
  // and the binary types as no bytes.
  std::string typeName = options.Type.value_or("REG_SZ");
  auto type = RegTypeFromName(typeName);
  if (!type) throw EUsage("Invalid type \"" + typeName + "\".");
  std::string data = options.Data.value_or("");
  switch (*type) {
    case TRegType::String: return TRegValue::String(data);
    case TRegType::ExpandString: return TRegValue::ExpandString(data);
    case TRegType::MultiString: return TRegValue::MultiString(SplitBy(data, options.Separator));
    case TRegType::DWord: {
      auto number = ParseNumber(data.empty() ? "0" : data, 0xFFFFFFFFULL);
      if (!number) throw EUsage("Invalid data \"" + data + "\" for REG_DWORD.");
      return TRegValue::DWord(static_cast<std::uint32_t>(*number));
    }
    case TRegType::QWord: {
      auto number = ParseNumber(data.empty() ? "0" : data, UINT64_MAX);
      if (!number) throw EUsage("Invalid data \"" + data + "\" for REG_QWORD.");
      return TRegValue::QWord(*number);
    }
    case TRegType::Binary:
    case TRegType::None: {
      // Each pair is parsed as "0x" plus the two characters with a limit of 0xFF, so "01ab" gives
      // bytes 0x01 and 0xAB. REG_NONE is built the same way and then has its type set.
      if (data.size() % 2 != 0) throw EUsage("Invalid data \"" + data + "\": hexadecimal digits come in pairs.");
      std::string bytes;
      for (size_t i = 0; i < data.size(); i += 2) {
        auto byte = ParseNumber("0x" + data.substr(i, 2), 0xFF);
        if (!byte) throw EUsage("Invalid data \"" + data + "\": only hexadecimal digits are allowed.");
        bytes += static_cast<char>(*byte);
      }
      TRegValue value = TRegValue::Binary(bytes);
      value.Type = *type;
      return value;
    }
  }
  // Reached only for a type that RegTypeFromName returns but this switch does not handle.
  throw EUsage("Invalid type \"" + typeName + "\".");
}

// An empty name is the key's default value.
std::string DisplayName(const std::string& name) { return name.empty() ? "(Default)" : name; }

void PrintValue(std::ostream& out, const TRegValue& value) {
  out << "    " << DisplayName(value.Name) << "    " << RegTypeName(value.Type) << "    " << value.AsText() << "\n";
}

// An empty parent is the hive's top level, so the child gets no leading backslash.
std::string JoinKey(const std::string& parent, const std::string& child) {
  return parent.empty() ? child : parent + "\\" + child;
}

std::string FullPath(THive hive, const std::string& key) {
  return key.empty() ? HiveName(hive) : HiveName(hive) + "\\" + key;
}

// End of input or a failed read counts as No. Only "y" or "yes", in any letter case, confirms.
bool Confirm(std::istream& in, std::ostream& out, const std::string& question) {
  out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(in, answer)) return false;
  answer = Lower(answer);
  return answer == "y" || answer == "yes";
}

// Prints the key's values (or the one asked for) and its sub-keys, recursing for /s. Returns
// the number of matching values printed.
int QueryKey(IRegistry& registry, const TOptions& options, const std::string& key, std::ostream& out) {
  // Value names match case-insensitively. The key's header is printed when no value was asked for
  // or one matched, so a recursive value search prints only the keys that hold it.
  int found = 0;
  std::vector<TRegValue> values = registry.ListValues(options.Hive, key, options.View);
  std::vector<TRegValue> shown;
  for (const TRegValue& value : values) {
    if (!options.ValueName || Lower(value.Name) == Lower(*options.ValueName)) shown.push_back(value);
  }
  if (options.ValueName && options.ValueName->empty() && shown.empty() && !options.Recurse) {
    // The default value always exists to a viewer of the key, even before it is set.
    out << FullPath(options.Hive, key) << "\n    (Default)    REG_SZ    (value not set)\n\n";
    // Counting this as a match keeps Query from reporting the default value as not found.
    return 1;
  }
  if (!shown.empty() || !options.ValueName) {
    out << FullPath(options.Hive, key) << "\n";
    for (const TRegValue& value : shown) PrintValue(out, value);
    out << "\n";
  }
  found += static_cast<int>(shown.size());
  // With /s each sub-key is visited in turn. Without /s, sub-key paths are listed only when no
  // value was asked for.
  for (const std::string& sub : registry.ListSubKeys(options.Hive, key, options.View)) {
    if (options.Recurse) {
      found += QueryKey(registry, options, JoinKey(key, sub), out);
    } else if (!options.ValueName) {
      out << FullPath(options.Hive, JoinKey(key, sub)) << "\n";
    }
  }
  return found;
}

int Fail(std::ostream& err, const std::string& message) {
  err << "ERROR: " << message << "\n";
  return 1;
}

// The key is checked before anything is printed. With /v or /ve, no match is a failure even though
// the header line may already be on `out`.
int Query(IRegistry& registry, const TOptions& options, std::ostream& out, std::ostream& err) {
  if (!registry.KeyExists(options.Hive, options.Key, options.View)) {
    return Fail(err, "The system was unable to find the specified registry key or value.");
  }
  out << "\n";
  int found = QueryKey(registry, options, options.Key, out);
  if (options.ValueName && found == 0) {
    return Fail(err, "The system was unable to find the specified registry key or value.");
  }
  // The summary appears only for a recursive search for a value.
  if (options.Recurse && options.ValueName) out << "End of search: " << found << " match(es) found.\n";
  return 0;
}

// Without /v or /ve, add only creates the key, and /t or /d is then a syntax error.
int Add(IRegistry& registry, const TOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (!options.ValueName) {
    if (options.Type || options.Data) return Fail(err, "Invalid syntax: /t and /d need /v or /ve.");
    TRegStatus status = registry.CreateKey(options.Hive, options.Key, options.View);
    if (!status.Ok()) return Fail(err, status.Message);
    out << "The operation completed successfully.\n";
    return 0;
  }
  // The value is built before the existence check, so bad data fails without a prompt.
  TRegValue value = MakeValue(options);
  TRegValue existing;
  // The prompt appears only when the value already exists and /f is absent. Declining still
  // returns 0.
  if (!options.Force &&
      registry.ReadValue(options.Hive, options.Key, *options.ValueName, existing, options.View).Ok() &&
      !Confirm(in, out, "Value " + DisplayName(*options.ValueName) + " exists, overwrite")) {
    out << "The operation was canceled by the user.\n";
    return 0;
  }
  TRegStatus status = registry.WriteValue(options.Hive, options.Key, *options.ValueName, value, options.View);
  if (!status.Ok()) return Fail(err, status.Message);
  out << "The operation completed successfully.\n";
  return 0;
}

// The prompt names what is about to go; declining returns 0 with the canceled message.
int Delete(IRegistry& registry, const TOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (!registry.KeyExists(options.Hive, options.Key, options.View)) {
    return Fail(err, "The system was unable to find the specified registry key or value.");
  }
  std::string question;
  if (options.AllValues) {
    question = "Delete all values under the registry key " + options.KeyPath;
  } else if (options.ValueName) {
    question = "Delete the registry value " + DisplayName(*options.ValueName);
  } else {
    question = "Permanently delete the registry key " + options.KeyPath;
  }
  if (!options.Force && !Confirm(in, out, question)) {
    out << "The operation was canceled by the user.\n";
    return 0;
  }
  TRegStatus status;
  // Values are deleted one at a time and the loop stops at the first failure; values already
  // deleted stay deleted. Sub-keys and their values are left alone.
  if (options.AllValues) {
    for (const TRegValue& value : registry.ListValues(options.Hive, options.Key, options.View)) {
      status = registry.DeleteValue(options.Hive, options.Key, value.Name, options.View);
      if (!status.Ok()) break;
    }
  } else if (options.ValueName) {
    status = registry.DeleteValue(options.Hive, options.Key, *options.ValueName, options.View);
  } else {
    status = registry.DeleteKey(options.Hive, options.Key, true, options.View);
  }
  if (!status.Ok()) return Fail(err, status.Message);
  out << "The operation completed successfully.\n";
  return 0;
}

// One product per block: name, version and for whom; product code, location and the command that
// removes it (the uninstall registration of the product's title, else of its product code).
int ListInstalled(IRegistry& registry, std::ostream& out) {
  const char* const Uninstall = "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  // The current user's products come before the machine's. Software is the spelling used under the
  // user hive and SOFTWARE under the machine hive when building the uninstall key path.
  struct TContext {
    THive Hive;
    std::string Products, Software, Who;
  };
  const TContext contexts[] = {
      {THive::CurrentUser, installer::kProductsKeyUser, "Software", "this user"},
      {THive::LocalMachine, installer::kProductsKeyMachine, "SOFTWARE", "all users"},
  };
  int count = 0;
  for (const TContext& context : contexts) {
    // Each sub-key of the products key is taken as a product code and appended directly to that
    // key's path.
    for (const std::string& code : registry.ListSubKeys(context.Hive, context.Products)) {
      const std::string key = context.Products + code;
      auto value = [&](const std::string& name) { return registry.ReadString(context.Hive, key, name).value_or(""); };
      const std::string name = value("ProductName");
      std::string uninstall;
      // The uninstall entry under the product name is used first. Otherwise the entry under the
      // code is taken as the engine path, quoted, with REMOVE=TRUE MODIFY=FALSE appended. For
      // example, /x/e becomes "/x/e" REMOVE=TRUE MODIFY=FALSE.
      if (!name.empty())
        uninstall = registry.ReadString(context.Hive, context.Software + Uninstall + name, "UninstallString").value_or("");
      if (uninstall.empty()) {
        const std::string engine =
            registry.ReadString(context.Hive, context.Software + Uninstall + code, "UninstallString").value_or("");
        if (!engine.empty()) uninstall = "\"" + engine + "\" REMOVE=TRUE MODIFY=FALSE";
      }
      // A missing State reads as 5; only the value 1 adds "advertised".
      const std::uint64_t state = registry.ReadNumber(context.Hive, key, "State").value_or(5);
      const std::string version = value("VersionString");
      // count++ yields 0 for the first product only, so a blank line separates blocks. A product
      // without a name is shown by its code.
      out << (count++ ? "\n" : "") << (name.empty() ? code : name) << (version.empty() ? "" : " " + version) << " ("
          << context.Who << (state == 1 ? ", advertised" : "") << ")\n";
      out << "    Product code:  " << code << "\n";
      out << "    Location:      " << value("InstallLocation") << "\n";
      out << "    Uninstall:     " << (uninstall.empty() ? "(not registered)" : uninstall) << "\n";
    }
  }
  if (count == 0) out << "No products are installed.\n";
  return 0;
}

}  // namespace

int RunRegCommand(const std::vector<std::string>& args, IRegistry& registry, std::istream& in,
                  std::ostream& out, std::ostream& err) {
  // Help and "installed" are recognised only as the sole argument. Help matches exactly, while
  // "installed" matches in any letter case. Anything longer goes to the parser.
  if (args.size() == 1 && (args[0] == "/?" || args[0] == "-?" || args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() == 1 && Lower(args[0]) == "installed") return ListInstalled(registry, out);
  try {
    TOptions options = ParseOptions(args);
    if (options.Operation == "query") return Query(registry, options, out, err);
    if (options.Operation == "add") return Add(registry, options, in, out, err);
    // ParseOptions accepts only three operations, so the one left is delete.
    return Delete(registry, options, in, out, err);
  } catch (const EUsage& e) {
    // Only EUsage is caught here; any other exception leaves RunRegCommand.
    err << "ERROR: " << e.what() << "\n" << kUsage;
    return 1;
  }
}

}  // namespace setup
