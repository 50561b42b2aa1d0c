/*
 * Converts between code-page text and QString by way of UTF-8, and normalises line breaks before
 * messages reach Qt.
 */
#include "scrivet/shell/qt_text.h"

#include "scrivet/engine/code_page.h"

namespace scrivet {

QString FromCodePage(const std::string& text) {
  return QString::fromStdString(CodePageToUtf8(text));
}

std::string ToCodePage(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  std::string out;
  // The view covers the QByteArray's bytes in place, without a copy.
  AppendUtf8AsCodePage(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), out);
  return out;
}

QString MessageText(const std::string& text) {
  std::string normal;
  normal.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      normal += '\n';
      const char pair = c == '\r' ? '\n' : '\r';
      // A break is swallowed only when it pairs with a different break character: "a\r\n\r\nb"
      // becomes "a\n\nb", while "a\n\nb" keeps both breaks.
      if (i + 1 < text.size() && text[i + 1] == pair) ++i;
    } else {
      normal += c;
    }
  }
  return FromCodePage(normal);
}

}  // namespace scrivet
