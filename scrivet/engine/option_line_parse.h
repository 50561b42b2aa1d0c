#pragma once
// OptionLineParse: splits a script line into its keyword and parameters.
//
// Token rule: separators are the characters of code 1 to 32 and a pair of quotation marks standing
// alone; a quotation mark opens a quoted stretch that runs to the next quotation mark (or to the end
// of the text) and is taken unchanged, blanks included; the marks themselves are dropped. There is no
// escape character. Code 0 ends the text. Bytes of code 128 to 255 are ordinary characters.
//
// Module state: OptionLine, the text being split. Used on the user-interface thread only.
#include <string>
#include <vector>

namespace scrivet {

extern std::string OptionLine;

// Reads one token of OptionLine starting at the 0-based `position` and returns the position after
// it. An empty token means the text is exhausted.
int OptionLineNextToken(int position, std::string& token);

// The number of parameters on OptionLine: non-empty tokens after the first token (the keyword), up
// to the first empty token.
int OptionLineParamCount();

// The parameter with the 1-based `index` (the keyword not counted); empty for index 0 or less and
// when there is no such parameter.
std::string OptionLineParamStr(int index);

// All parameters of OptionLine in one pass: the same texts as OptionLineParamStr(1) to
// OptionLineParamStr(OptionLineParamCount()), without reading the line again for every index.
std::vector<std::string> OptionLineParams();

// The switches any command uses, each exactly two characters and case-sensitive:
// "-c", "-f", "-i", "-o", "-e", "-t", "-s", "-T".
bool IsParameterSwitch(const std::string& text);

}  // namespace scrivet
