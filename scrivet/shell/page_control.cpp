/*
 * Keeps the tab bar's hinted height at a tab row's height when no tabs are left, by remembering
 * the last height seen with tabs, and installs that bar into the page control.
 */
#include "scrivet/shell/page_control.h"

#include <QStyleOptionTab>

#include <algorithm>

namespace scrivet {

int TPageTabBar::RowHeight(int height) const {
  if (count() > 0) {
    // While tabs exist the base hint is right and is remembered for later.
    FLastRowHeight = height;
    return height;
  }
  // With no height remembered, one is computed from the style for a one-line tab.
  if (FLastRowHeight == 0) {
    // Never had a tab: the height a tab with one line of text would have.
    QStyleOptionTab option;
    option.initFrom(this);
    option.text = QStringLiteral("X");
    const QSize text(fontMetrics().horizontalAdvance(option.text), fontMetrics().height());
    FLastRowHeight = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this).height();
  }
  // The larger value wins, so a base hint taller than the remembered row is kept.
  return std::max(height, FLastRowHeight);
}

QSize TPageTabBar::sizeHint() const {
  QSize size = QTabBar::sizeHint();
  size.setHeight(RowHeight(size.height()));
  return size;
}

QSize TPageTabBar::minimumSizeHint() const {
  QSize size = QTabBar::minimumSizeHint();
  size.setHeight(RowHeight(size.height()));
  return size;
}

// The bar is replaced in the constructor, before any page is added.
TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new TPageTabBar(this)); }

}  // namespace scrivet
