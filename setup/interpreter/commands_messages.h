#pragma once

// Message boxes and the notification area.

#include <string>

namespace setup {

class TCommandHandlers;

// MessageBox, MessageBalloon and System Tray.
void RegisterMessageCommands(TCommandHandlers& handlers);

// The seconds a balloon stays: a text that is not a number counts as 10, then 10 .. 30.
int BalloonSeconds(const std::string& text);

}  // namespace setup
