#pragma once

// The command reference page (docs/setup-commands.md), generated from the command schema.

#include <string>

namespace setup::authoring {

// The whole page in Markdown: the parameter forms, then every command by family with its
// description, its flags and a table of its parameters.
std::string CommandReference();

}  // namespace setup::authoring
