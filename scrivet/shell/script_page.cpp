/*
 * A page widget with a margin-free vertical layout, so the editor added by CreateEditor fills the
 * page.
 */
#include "scrivet/shell/script_page.h"

#include <QVBoxLayout>

namespace scrivet {

TScriptPage::TScriptPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TScriptEditor* TScriptPage::CreateEditor() {
  FEditor = new TScriptEditor(this);
  layout()->addWidget(FEditor);
  return FEditor;
}

}  // namespace scrivet
