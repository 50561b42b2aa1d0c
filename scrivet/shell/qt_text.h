#pragma once
// Conversions between Qt's text and the engine's 8-bit text in the process code page.
#include <QString>
#include <string>

namespace scrivet {

QString FromCodePage(const std::string& text);
std::string ToCodePage(const QString& text);
// Message text with CR LF, LF CR, lone CR and lone LF breaks as Qt's "\n".
QString MessageText(const std::string& text);

}  // namespace scrivet
