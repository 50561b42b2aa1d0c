// A connection to an X11 display through libxcb, which is loaded at run time (dlopen), so that
// the engine starts and runs on machines without any X11 library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setup/platform/machine_facts.h"
#include "setup/platform/window_closer.h"

namespace setup {

class TX11Display {
public:
  // Null when `display` is empty, libxcb cannot be loaded or the display cannot be opened.
  static std::unique_ptr<TX11Display> Open(const std::string& display);
  ~TX11Display();
  TX11Display(const TX11Display&) = delete;
  TX11Display& operator=(const TX11Display&) = delete;

  // The screen the display name selects.
  TScreenFacts Screen();
  std::vector<TTopWindow> TopLevelWindows();
  bool RequestClose(std::uint64_t window);

private:
  struct TImpl;
  explicit TX11Display(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace setup
