#pragma once

// Where the children of a control go when their parent's client area has a given size: the
// designer's Align (top, bottom, left, right, client) and Anchors (kept distances to the parent's
// edges) over the positions and sizes the description gives.

#include <vector>

namespace setup {

class TDialogForm;

struct TControlRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TControlRect& other) const = default;
};

struct TPlacedControl {
  int Control = 0;
  TControlRect Rect;
};

// The design rectangle of a control (Left, Top, Width, Height).
TControlRect DesignRect(const TDialogForm& form, int control);
// The design size of a control's client area: ClientWidth/ClientHeight of the form, else Width
// and Height.
TControlRect DesignClientRect(const TDialogForm& form, int control);

// The rectangles of the direct children of `parent` (windows only: inert and designer objects are
// left out) for a client area of `width` x `height`. Aligned children take their edge in the
// order top, bottom, left, right, client; the others keep the distances their anchors name
// (default left and top) to the edges of the parent's design client area.
std::vector<TPlacedControl> LayoutChildren(const TDialogForm& form, int parent, int width, int height);

}  // namespace setup
