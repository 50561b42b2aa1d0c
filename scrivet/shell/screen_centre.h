#pragma once
// Centring a top-level window on its screen, for windows whose placement is "centred on the screen"
// rather than over their owner.
#include <QWidget>

namespace scrivet {

// Moves `window` so that its outer frame is centred in the available area of its screen (the
// primary screen when it has none yet). Call it once the window is shown, when the frame is known.
void MoveToScreenCentre(QWidget& window);

}  // namespace scrivet
