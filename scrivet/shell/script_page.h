#pragma once
// TScriptPage: one tab of the main window's page control. It gets its editor while the main window
// sets the new page up; the editor fills the page.
#include <QWidget>

#include "scrivet/shell/script_editor.h"

namespace scrivet {

class TScriptPage : public QWidget {
  Q_OBJECT

 public:
  explicit TScriptPage(QWidget* parent = nullptr);

  // Null until CreateEditor.
  TScriptEditor* Editor() const { return FEditor; }
  // Creates the editor, owned by the page and filling it.
  TScriptEditor* CreateEditor();
  // Number of controls on the page.
  int ComponentCount() const { return FEditor != nullptr ? 1 : 0; }

 private:
  TScriptEditor* FEditor = nullptr;
};

}  // namespace scrivet
