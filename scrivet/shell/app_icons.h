#pragma once
// The program's pictures, drawn in code so that the program needs no icon theme: the program
// picture and one icon per command.
#include <QIcon>
#include <QPixmap>

#include "scrivet/shell/command_states.h"

namespace scrivet {

// The program picture at `size` x `size` pixels.
QPixmap ProgramPicture(int size);
QIcon ProgramIcon();
QIcon CommandIcon(TCommand command);

}  // namespace scrivet
