#pragma once

// The form designer's text form of a dialog description: one root "object ... end" for the form,
// nested objects for its controls, each with its properties. The parser builds the object tree and
// nothing else; which classes and properties mean something is the dialog form's business
// (dialog_form.h).

#include <string>
#include <vector>

#include "setup/runtime/setup_error.h"

namespace setup {

// A dialog description that cannot be used. The message names the file and the 1-based line:
// "Welcome.dfm:12: Expected "=" after the property name Caption".
class EFormError : public ESetupError {
public:
  EFormError(const std::string& file, int line, const std::string& message);
  const std::string& File() const { return FFile; }
  int Line() const { return FLine; }
  // The message without file and line.
  const std::string& Reason() const { return FReason; }

private:
  std::string FFile;
  int FLine;
  std::string FReason;
};

enum class TFormValueKind { Number, String, Identifier, Set, List, Binary, Collection };

struct TFormProperty;

// One "item ... end" of a collection.
struct TFormCollectionItem {
  std::vector<TFormProperty> Properties;
  int Line = 0;
};

struct TFormValue {
  TFormValueKind Kind = TFormValueKind::Identifier;
  // Number: as written ("-11", "1.5", "$00FF00"). String: the decoded text in the process code
  // page. Identifier: as written ("True", "clBtnFace", "Form1.Edit1").
  std::string Text;
  std::vector<std::string> Names;                // Set: the identifiers in order
  std::vector<TFormValue> Items;                 // List
  std::string Bytes;                             // Binary
  std::vector<TFormCollectionItem> Collection;   // Collection

  static TFormValue Of(TFormValueKind kind, std::string text);
};

struct TFormProperty {
  std::string Name;  // the property path as written: "Caption", "Font.Style", "Lines.Strings"
  TFormValue Value;
  int Line = 0;
};

struct TFormObject {
  std::string Name;       // empty for an unnamed object ("object TTimer")
  std::string ClassName;  // as written
  int Line = 0;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
};

struct TFormSource {
  std::string FileName;  // used in error messages, e.g. "Welcome.dfm"
  // Code page of quoted text in a file without byte-order mark (the payload's code page, a
  // number or a code set name); empty: the process code page.
  std::string CodePage;
};

// Parses the bytes of a form file. A byte-order mark (UTF-8, UTF-16 LE/BE) gives the encoding;
// strings end up in the process code page ("#n" is UTF-16 code unit n). Throws EFormError for a
// binary form file ("TPF0"), for objects introduced by "inherited" or "inline", and for anything
// that does not follow the text form.
TFormObject ParseForm(const std::string& bytes, const TFormSource& source);

}  // namespace setup
