#pragma once

// The jumps and the commands that do nothing at run time. If, Else If, Else, End and
// Wizard Loop steer the program counter and belong to the interpreter core.

namespace setup {

class TCommandHandlers;

// GoTo Label, and Label, Comment, Ignore and Code Folding Region, which do nothing.
void RegisterBlockCommands(TCommandHandlers& handlers);

}  // namespace setup
