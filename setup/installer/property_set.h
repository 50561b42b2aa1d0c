// The properties of one installer call and where they come from: the package's Property table,
// the property file the driver wrote ("<temporary folder><product code>", groups of three lines:
// name, value, "$ex"), and the command line. A later source wins. Names are compared exactly.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace setup::installer {

class TPropertySet {
public:
  void Set(const std::string& name, const std::string& value) { FValues[name] = value; }
  // The value, or empty when the property is not set.
  std::string Get(const std::string& name) const;
  bool Has(const std::string& name) const { return FValues.count(name) != 0; }
  // "1", "TRUE" (any case) or "-1".
  bool IsTrue(const std::string& name) const;
  const std::map<std::string, std::string>& All() const { return FValues; }

  // `text` with every "$NAME$" whose NAME is a property replaced by its value, in one pass; other
  // text (a lone "$", an unknown name) stays as it is.
  std::string Expand(const std::string& text) const;

private:
  std::map<std::string, std::string> FValues;
};

// The NAME=value items of an installer command line, in order. Items are separated by blanks; a
// value between double quotes may hold blanks, and a doubled double quote inside stands for one.
// Nothing when an item has no "=", an empty name or a quote that is never closed.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseInstallerCommandLine(
    const std::string& text);

// The name and value pairs of a property file's text. Lines end at CR LF, LF or CR; a group whose
// third line is not "$ex" is skipped up to the next "$ex" line.
std::vector<std::pair<std::string, std::string>> ParsePropertyFile(const std::string& text);

// Whether a value of this property must not appear in a log in the clear: its name holds
// PASSWORD, PASSWD, PWD, SECRET or TOKEN in any letter case.
bool IsSecretProperty(const std::string& name);

}  // namespace setup::installer
