/*
 * Renders a dialog's form as plain text lines for runs without a display. After the caption of
 * control 0, DescribeDialog walks the controls in index order and skips any whose own or ancestor
 * Visible is false. Each supported kind becomes one indented line, and all button captions gather
 * into a single "Buttons:" line placed last.
 */
#include "setup/dialogs/dialog_transcript.h"

#include "setup/dialogs/content_files.h"
#include "setup/dialogs/pool_template.h"

namespace setup {
namespace {

// Climbs the Parent chain while the index is above 0, so control 0 (the form itself) is never
// tested; a missing Visible counts as shown.
bool Shown(const TDialogForm& form, int control) {
  for (int c = control; c > 0; c = form.Control(c).Parent) {
    if (!form.Bool(c, "Visible", true)) return false;
  }
  return true;
}

std::string FirstLine(const std::string& text) {
  const std::vector<std::string> lines = SplitTextLines(text);
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace

// A lone '&' is dropped and "&&" becomes one '&', so "Save && &Exit" gives "Save & Exit"; a
// trailing single '&' vanishes.
std::string StripAccelerators(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        text += '&';
        ++i;
      }
      continue;
    }
    text += caption[i];
  }
  return text;
}

std::vector<std::string> DescribeDialog(const TPoolTemplate& dialog) {
  const TDialogForm& form = dialog.Form();
  std::vector<std::string> lines;
  lines.push_back(StripAccelerators(form.Text(0, "Caption")));
  std::string buttons;
  for (int c = 1; c < form.Count(); ++c) {
    const TDialogControl& control = form.Control(c);
    if (!Shown(form, c)) continue;
    const bool enabled = form.Bool(c, "Enabled", true);
    const std::string disabled = enabled ? std::string() : " (disabled)";
    std::string line;
    switch (control.Kind) {
      case TControlKind::Label:
      case TControlKind::StaticText:
      case TControlKind::GroupBox:
      case TControlKind::Panel:
        line = StripAccelerators(form.Text(c, "Caption"));
        break;
      // Buttons add no line of their own: their captions gather in order, each followed by "
      // (disabled)" when needed, and empty captions are left out.
      case TControlKind::Button:
      case TControlKind::BitBtn:
      case TControlKind::SpeedButton:
      case TControlKind::BmpButton: {
        const std::string caption = StripAccelerators(form.Text(c, "Caption"));
        if (!caption.empty()) buttons += " [" + caption + "]" + disabled;
        continue;
      }
      case TControlKind::CheckBox:
        line = std::string(form.Bool(c, "Checked", false) ? "[x] " : "[ ] ") + StripAccelerators(form.Text(c, "Caption")) +
               disabled;
        break;
      case TControlKind::RadioButton:
        line = std::string(form.Bool(c, "Checked", false) ? "(o) " : "( ) ") + StripAccelerators(form.Text(c, "Caption")) +
               disabled;
        break;
      case TControlKind::Edit:
      case TControlKind::MaskEdit:
      case TControlKind::ComboBox: {
        // A non-empty PasswordChar hides the text as one '*' per byte, so "abc" shows as "[edit]
        // ***".
        const bool password = !form.Text(c, "PasswordChar").empty();
        line = "[edit] " + (password ? std::string(form.Text(c, "Text").size(), '*') : form.Text(c, "Text")) + disabled;
        break;
      }
      case TControlKind::Memo:
      case TControlKind::RichEdit: {
        // Shows the first non-empty line and the count of all lines, blank ones included.
        const std::vector<std::string> text = form.Strings(c, "Lines.Strings");
        std::string first;
        for (const std::string& l : text) {
          if (!l.empty()) {
            first = l;
            break;
          }
        }
        line = "[text] " + first + " (" + std::to_string(text.size()) + (text.size() == 1 ? " line)" : " lines)");
        break;
      }
      case TControlKind::ListBox:
      case TControlKind::CheckListBox: {
        const std::vector<std::string> items = form.Strings(c, "Items.Strings");
        line = "[list]";
        for (std::size_t i = 0; i < items.size(); ++i) line += (i == 0 ? " " : ", ") + items[i];
        break;
      }
      case TControlKind::ProgressBar:
      case TControlKind::Gauge: {
        const bool gauge = control.Kind == TControlKind::Gauge;
        const std::int64_t minimum = form.Integer(c, gauge ? "MinValue" : "Min", 0);
        const std::int64_t maximum = form.Integer(c, gauge ? "MaxValue" : "Max", 100);
        const std::int64_t position = form.Integer(c, gauge ? "Progress" : "Position", 0);
        // The percentage truncates: Min 0, Max 200 and Position 50 give 25. A marquee bar, or a
        // range whose Max is not above Min, shows "..." instead, which also keeps the division off
        // a zero or negative span.
        const std::int64_t percent = control.Marquee || maximum <= minimum ? -1 : (position - minimum) * 100 / (maximum - minimum);
        line = percent < 0 ? "[progress] ..." : "[progress] " + std::to_string(percent) + "%";
        break;
      }
      case TControlKind::HtmlViewer:
      case TControlKind::FlashFrame:
        // A notice takes precedence over the page name, and only its first line is shown.
        line = control.Notice.empty() ? "[page] " + control.Page : FirstLine(control.Notice);
        break;
      default:
        continue;
    }
    // Every line of a text that has several is indented; empty lines stay empty.
    bool first = true;
    // The first part is always indented, even when empty. Later non-empty parts are indented alike
    // and later empty parts stay bare, so lines A, empty, B give "  A", "", "  B".
    for (const std::string& part : SplitTextLines(line)) {
      if (first || !part.empty()) lines.push_back("  " + part);
      if (!first && part.empty()) lines.push_back(std::string());
      first = false;
    }
  }
  if (!buttons.empty()) lines.push_back("  Buttons:" + buttons);
  return lines;
}

}  // namespace setup
