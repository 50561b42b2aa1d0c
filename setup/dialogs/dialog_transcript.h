#pragma once

// The dialog as text, for the transcript of runs without a display: what the user would have
// seen, with the variables already expanded by binding.

#include <string>
#include <vector>

namespace setup {

class TPoolTemplate;

// The caption line and one line per visible control that shows text, in creation order:
//   Licence Agreement
//     Please read the following licence agreement.
//     [text] SCRIVET DEMO LICENCE (42 lines)
//     [x] I accept the terms of the licence agreement
//     ( ) I do not accept
//     [edit] /opt/Scrivet Demo/
//     Buttons: [< Back] [Next >] (disabled) [Cancel]
// Accelerator ampersands are removed ("&&" stays as "&"); the lines of a text with several are
// indented alike. Controls on a hidden parent are left out.
std::vector<std::string> DescribeDialog(const TPoolTemplate& dialog);

// A caption without its accelerator marks.
std::string StripAccelerators(const std::string& caption);

}  // namespace setup
