// Scrivet's program entry: the headless command line (--run, --help, --version) needs no display;
// everything else starts the window.
#include "scrivet/app/headless.h"
#include "scrivet/shell/gui_main.h"

int main(int argc, char** argv) {
  if (scrivet::IsHeadlessInvocation(argc, argv)) return scrivet::RunHeadless(argc, argv);
  return scrivet::RunGui(argc, argv);
}
