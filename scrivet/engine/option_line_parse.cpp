#include "scrivet/engine/option_line_parse.h"

namespace scrivet {

std::string OptionLine;

namespace {

// Character at `position` as an unsigned code; 0 past the end (code 0 also ends the text inside it).
unsigned Ch(int position) {
  if (position < 0 || static_cast<size_t>(position) >= OptionLine.size()) return 0;
  return static_cast<unsigned char>(OptionLine[static_cast<size_t>(position)]);
}

}  // namespace

int OptionLineNextToken(int position, std::string& token) {
  token.clear();
  int p = position;
  for (;;) {
    while (Ch(p) != 0 && Ch(p) <= 32) ++p;
    if (Ch(p) == '"' && Ch(p + 1) == '"') {
      p += 2;
    } else {
      break;
    }
  }
  while (Ch(p) > 32) {
    if (Ch(p) == '"') {
      ++p;
      while (Ch(p) != 0 && Ch(p) != '"') token += OptionLine[static_cast<size_t>(p++)];
      if (Ch(p) != 0) ++p;
    } else {
      token += OptionLine[static_cast<size_t>(p++)];
    }
  }
  return p;
}

int OptionLineParamCount() {
  std::string token;
  int p = OptionLineNextToken(0, token);
  int count = 0;
  for (;;) {
    p = OptionLineNextToken(p, token);
    if (token.empty()) break;
    ++count;
  }
  return count;
}

std::string OptionLineParamStr(int index) {
  if (index <= 0) return std::string();
  std::string token;
  int p = OptionLineNextToken(0, token);
  for (int i = 1; i <= index; ++i) {
    p = OptionLineNextToken(p, token);
    if (token.empty()) break;
  }
  return token;
}

std::vector<std::string> OptionLineParams() {
  std::vector<std::string> parameters;
  std::string token;
  int p = OptionLineNextToken(0, token);
  for (;;) {
    p = OptionLineNextToken(p, token);
    if (token.empty()) break;
    parameters.push_back(token);
  }
  return parameters;
}

bool IsParameterSwitch(const std::string& text) {
  // "-i", "-o" and "-e" are the Base64 commands' switches; the rest belong to the other commands,
  // and "-T" is taken as a switch although no command reads it.
  static const char* const kSwitches[] = {"-c", "-f", "-i", "-o", "-e", "-t", "-s", "-T"};
  for (const char* candidate : kSwitches) {
    if (text == candidate) return true;
  }
  return false;
}

}  // namespace scrivet
