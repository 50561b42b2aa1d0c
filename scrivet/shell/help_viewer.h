#pragma once
// THelpViewer: shows the topics of the help file. The help file of the Linux build is a folder of
// HTML pages named after the help file without its extension ("HELP/SCRIVET/" for "SCRIVET.chm"),
// one page per topic number ("1100.html"); links between the pages work inside the viewer.
#include <QDialog>
#include <QTextBrowser>
#include <string>

namespace scrivet {

// The page of `topic` in the help book of `helpFileName`.
std::string HelpTopicPage(const std::string& helpFileName, int topic);

class THelpViewer : public QDialog {
  Q_OBJECT

 public:
  explicit THelpViewer(QWidget* parent);

  // Shows the page of `topic` and brings the viewer to the front. A missing page shows a note
  // naming the page that was looked for.
  void ShowTopic(const std::string& helpFileName, int topic);
  QTextBrowser* Browser() const { return FBrowser; }
  // The page shown last, empty when it was missing.
  std::string CurrentPage() const { return FCurrentPage; }

 private:
  QTextBrowser* FBrowser;
  std::string FCurrentPage;
};

}  // namespace scrivet
