#pragma once
// The buttons a window manager puts on a window's frame. Qt names them in the window flags, but on
// X11 a window whose flags name no button at all gets no list of allowed functions, and most window
// managers then show every button. The hints below say it outright: only the buttons the flags name.
#include <QWidget>

#include <cstdint>

namespace scrivet {

// The _MOTIF_WM_HINTS property of an X11 window.
struct TMotifWmHints {
  uint32_t Flags = 0;
  uint32_t Functions = 0;
  uint32_t Decorations = 0;
  int32_t InputMode = 0;
  uint32_t Status = 0;
  bool operator==(const TMotifWmHints&) const = default;
};

inline constexpr uint32_t kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
inline constexpr uint32_t kMwmFuncResize = 2, kMwmFuncMove = 4, kMwmFuncMinimize = 8, kMwmFuncMaximize = 16,
                          kMwmFuncClose = 32;
inline constexpr uint32_t kMwmDecorBorder = 2, kMwmDecorResizeH = 4, kMwmDecorTitle = 8, kMwmDecorMenu = 16,
                          kMwmDecorMinimize = 32, kMwmDecorMaximize = 64;

// The hints for a window with `flags`, resizable or not: it can always be moved; it has the buttons
// (and the functions behind them) that the flags name, and no others.
TMotifWmHints MotifWmHintsFor(Qt::WindowFlags flags, bool resizable);

// Sets the hints on `window`'s native window when the program runs on X11; does nothing elsewhere.
void ApplyWindowButtons(QWidget& window);

}  // namespace scrivet
