#include "scrivet/shell/gui_main.h"

#include <QApplication>
#include <QLabel>

namespace scrivet {

int RunGui(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label("Scrivet");
  label.show();
  return app.exec();
}

}  // namespace scrivet
