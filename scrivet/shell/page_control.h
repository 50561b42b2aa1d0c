#pragma once
// TPageControl: the tabbed page control of the main window. Unlike a plain QTabWidget it keeps its
// tab row as high as a tab when the last page is closed, so that the insert button beside the tabs
// stays on screen and can still create pages.
#include <QTabBar>
#include <QTabWidget>

namespace scrivet {

class TPageTabBar : public QTabBar {
 public:
  explicit TPageTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  // The height of a row of tabs, also without tabs.
  int RowHeight(int height) const;

  mutable int FLastRowHeight = 0;
};

class TPageControl : public QTabWidget {
 public:
  explicit TPageControl(QWidget* parent = nullptr);
};

}  // namespace scrivet
