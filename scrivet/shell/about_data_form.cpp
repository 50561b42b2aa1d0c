/*
 * Builds the data-folder dialog: a read-only, unwrapped list inside a titled group, with an OK
 * button under it. On the first showing it runs the data-folder steps once, sending each reported
 * line into the list and each caption into the group title. The show event queues that work, and a
 * tag set on the first run stops later shows or calls from repeating it. Layout is placed by hand
 * on each resize, and each handler is wrapped in trace begin and end calls.
 */
#include "scrivet/shell/about_data_form.h"

#include <QTimer>
#include <QVBoxLayout>

#include "scrivet/shell/application_errors.h"
#include "scrivet/shell/data_folder_steps.h"
#include "scrivet/shell/qt_text.h"
#include "scrivet/shell/screen_centre.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {

TForm_AboutData::TForm_AboutData(std::string applicationPath, std::string commonDataPath,
                                 QWidget* parent)
    : QDialog(parent),
      FApplicationPath(std::move(applicationPath)),
      FCommonDataPath(std::move(commonDataPath)),
      FGroup(new QGroupBox(this)),
      FList(new QPlainTextEdit(FGroup)),
      FOk(new QPushButton(QStringLiteral("OK"), this)) {
  DataModule_Debug().TraceBegin("TForm_AboutData.FormCreate");
  setObjectName(QStringLiteral("Form_AboutData"));
  setWindowTitle(QStringLiteral("About Data"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);
  FGroup->setObjectName(QStringLiteral("GroupBox_Data"));
  FList->setObjectName(QStringLiteral("Memo_List"));
  FList->setLineWrapMode(QPlainTextEdit::NoWrap);
  FList->setReadOnly(true);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* groupLayout = new QVBoxLayout(FGroup);
  groupLayout->addWidget(FList);
  // A fixed size keeps the centring sums in FormResize exact.
  FOk->setFixedSize(84, 26);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  resize(779, 467);
  DataModule_Debug().TraceEnd();
}

TForm_AboutData::~TForm_AboutData() {
  DataModule_Debug().TraceBegin("TForm_AboutData.FormDestroy");
  DataModule_Debug().TraceEnd();
}

void TForm_AboutData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, not over the About box.
  if (FTag == 0) MoveToScreenCentre(*this);
  // A zero-delay single shot runs FormActivate from the event loop after the show event has
  // returned, not inside it.
  if (FTag == 0) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TForm_AboutData::FormActivate() {
  DataModule_Debug().TraceBegin("TForm_AboutData.FormActivate");
  if (FTag == 0) {
    // Set before the steps run, so any later call finds the tag and skips the work.
    FTag = 1;
    TDataFolderSteps steps(
        FApplicationPath, FCommonDataPath,
        [this](const std::string& line) { FList->appendPlainText(FromCodePage(line)); },
        [this](const std::string& caption) { FGroup->setTitle(FromCodePage(caption)); });
    RunGuarded([&] { steps.Run(); });
  }
  DataModule_Debug().TraceEnd();
}

void TForm_AboutData::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TForm_AboutData::FormResize() {
  DataModule_Debug().TraceBegin("TForm_AboutData.FormResize");
  const int margin = 8;
  // Centres OK and keeps it 8 px above the bottom edge; at width 501 its x is 501 / 2 - 84 / 2 =
  // 250 - 42 = 208.
  FOk->move(width() / 2 - FOk->width() / 2, height() - margin - FOk->height());
  // The group fills the space above OK with 8 px margins, so OK has to be placed first because
  // this reads its y.
  FGroup->setGeometry(margin, margin, width() - 2 * margin, FOk->y() - 2 * margin);
  DataModule_Debug().TraceEnd();
}

void TForm_AboutData::done(int result) {
  DataModule_Debug().TraceBegin("TForm_AboutData.FormClose");
  DataModule_Debug().TraceEnd();
  QDialog::done(result);
}

}  // namespace scrivet
