/*
 * Places the direct children of one control for a given client size, working only from the design
 * values stored in a TDialogForm. DesignRect and DesignClientRect read the designer's Left, Top,
 * Width and Height, plus ClientWidth and ClientHeight for the form. LayoutChildren uses the
 * parent's design client rectangle to measure how far each unaligned child sat from the right and
 * bottom edges. It places all unaligned children first, then lets the aligned ones take edges from
 * a shrinking free rectangle in the order top, bottom, left, right, client. Nothing is kept
 * between calls.
 */
#include "setup/dialogs/control_layout.h"

#include <algorithm>
#include <string>

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

// Returns `fallback` only when the control has no Anchors value or that value is not a set. A set
// that lacks `anchor` gives false, so an explicit "[akRight, akBottom]" clears the default left
// and top anchors.
bool HasAnchor(const TDialogForm& form, int control, const char* anchor, bool fallback) {
  const TFormValue* anchors = form.Value(control, "Anchors");
  if (!anchors || anchors->Kind != TFormValueKind::Set) return fallback;
  for (const std::string& name : anchors->Names)
    if (SameTextIgnoringCase(name, anchor)) return true;
  return false;
}

}  // namespace

TControlRect DesignRect(const TDialogForm& form, int control) {
  return TControlRect{static_cast<int>(form.Integer(control, "Left", 0)), static_cast<int>(form.Integer(control, "Top", 0)),
                      static_cast<int>(form.Integer(control, "Width", 0)),
                      static_cast<int>(form.Integer(control, "Height", 0))};
}

TControlRect DesignClientRect(const TDialogForm& form, int control) {
  TControlRect rect = DesignRect(form, control);
  rect.Left = rect.Top = 0;
  if (control == 0) {
    // For the form (index 0) without ClientWidth or ClientHeight, the client size is estimated
    // from the outer size, clamped at 0; for example, Width 416 gives 400. For any other control,
    // the client area is its whole design size at origin 0,0.
    rect.Width = static_cast<int>(form.Integer(0, "ClientWidth", std::max(0, rect.Width - 16)));
    rect.Height = static_cast<int>(form.Integer(0, "ClientHeight", std::max(0, rect.Height - 39)));
  }
  return rect;
}

std::vector<TPlacedControl> LayoutChildren(const TDialogForm& form, int parent, int width, int height) {
  const TControlRect design = DesignClientRect(form, parent);
  std::vector<TPlacedControl> placed;
  std::vector<int> top, bottom, left, right, client;
  for (int child : form.Control(parent).Children) {
    const TControlKind kind = form.Control(child).Kind;
    // These objects are not windows, so they get no rectangle at all and do not appear in the
    // result.
    if (kind == TControlKind::Inert || kind == TControlKind::FormDesigner) continue;
    const std::string align = form.Text(child, "Align");
    if (SameTextIgnoringCase(align, "alTop")) {
      top.push_back(child);
    } else if (SameTextIgnoringCase(align, "alBottom")) {
      bottom.push_back(child);
    } else if (SameTextIgnoringCase(align, "alLeft")) {
      left.push_back(child);
    } else if (SameTextIgnoringCase(align, "alRight")) {
      right.push_back(child);
    } else if (SameTextIgnoringCase(align, "alClient")) {
      client.push_back(child);
    } else {
      TControlRect rect = DesignRect(form, child);
      const bool anchorLeft = HasAnchor(form, child, "akLeft", true);
      const bool anchorTop = HasAnchor(form, child, "akTop", true);
      const bool anchorRight = HasAnchor(form, child, "akRight", false);
      const bool anchorBottom = HasAnchor(form, child, "akBottom", false);
      // Gaps are measured against the design client size. In the test, corner has Left 310 and
      // Width 80 in a 400-wide design, so rightGap is 10; at width 500, Left becomes 500 - 10 - 80
      // = 410.
      const int rightGap = design.Width - (rect.Left + rect.Width);
      const int bottomGap = design.Height - (rect.Top + rect.Height);
      // With both side anchors, the control stretches and keeps both gaps. For example, wide (Left
      // 10, rightGap 10) at width 500 gets 500 - 10 - 10 = 480.
      if (anchorRight && anchorLeft) {
        rect.Width = std::max(0, width - rightGap - rect.Left);
      } else if (anchorRight) {
        rect.Left = width - rightGap - rect.Width;
      } else if (!anchorLeft) {
        // With neither side anchor, the control shifts by half the change in size so it stays
        // centred. The integer division truncates toward zero for odd differences.
        rect.Left += (width - design.Width) / 2;
      }
      if (anchorBottom && anchorTop) {
        rect.Height = std::max(0, height - bottomGap - rect.Top);
      } else if (anchorBottom) {
        rect.Top = height - bottomGap - rect.Height;
      } else if (!anchorTop) {
        rect.Top += (height - design.Height) / 2;
      }
      placed.push_back({child, rect});
    }
  }
  // Aligned children stack in the order of their design Top or Left. The bottom and right lists
  // are reversed so that the child nearest that edge takes it first. stable_sort keeps document
  // order among equal positions.
  auto byTop = [&](int a, int b) { return form.Integer(a, "Top", 0) < form.Integer(b, "Top", 0); };
  auto byLeft = [&](int a, int b) { return form.Integer(a, "Left", 0) < form.Integer(b, "Left", 0); };
  std::stable_sort(top.begin(), top.end(), byTop);
  std::stable_sort(bottom.begin(), bottom.end(), [&](int a, int b) { return byTop(b, a); });
  std::stable_sort(left.begin(), left.end(), byLeft);
  std::stable_sort(right.begin(), right.end(), [&](int a, int b) { return byLeft(b, a); });
  // Each aligned child keeps its own design height or width and takes it from this free area. The
  // free size is clamped at 0, but a child is not clamped and may overflow. In the test, top 50
  // leaves 50..360, bottom 40 lands at 320, and left 100 leaves 100,50 400x270 for rest.
  TControlRect free{0, 0, width, height};
  for (int child : top) {
    const int h = static_cast<int>(form.Integer(child, "Height", 0));
    placed.push_back({child, {free.Left, free.Top, free.Width, h}});
    free.Top += h;
    free.Height = std::max(0, free.Height - h);
  }
  for (int child : bottom) {
    const int h = static_cast<int>(form.Integer(child, "Height", 0));
    // A bottom child sits at the lower end of the current free area, so free.Top does not move;
    // only the height shrinks.
    placed.push_back({child, {free.Left, free.Top + free.Height - h, free.Width, h}});
    free.Height = std::max(0, free.Height - h);
  }
  for (int child : left) {
    const int w = static_cast<int>(form.Integer(child, "Width", 0));
    placed.push_back({child, {free.Left, free.Top, w, free.Height}});
    free.Left += w;
    free.Width = std::max(0, free.Width - w);
  }
  for (int child : right) {
    const int w = static_cast<int>(form.Integer(child, "Width", 0));
    placed.push_back({child, {free.Left + free.Width - w, free.Top, w, free.Height}});
    free.Width = std::max(0, free.Width - w);
  }
  // Every alClient child gets the same remaining rectangle, so several of them overlap.
  for (int child : client) placed.push_back({child, free});
  return placed;
}

}  // namespace setup
