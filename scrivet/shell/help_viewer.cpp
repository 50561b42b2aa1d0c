/*
 * Maps a help file name and a topic number to an HTML page. It shows that page in one non-modal
 * text browser dialog, or shows a note naming the page when the file is not there.
 */
#include "scrivet/shell/help_viewer.h"

#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace scrivet {

std::string HelpTopicPage(const std::string& helpFileName, int topic) {
  std::string book = helpFileName;
  const size_t slash = book.find_last_of('/');
  const size_t dot = book.find_last_of('.');
  // Only a dot after the last slash counts as an extension: "/x/HELP/SCRIVET.chm" with topic 1100
  // gives "/x/HELP/SCRIVET/1100.html", while "/x.y/HELP" keeps its name and gives
  // "/x.y/HELP/1100.html".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) book.erase(dot);
  return book + "/" + std::to_string(topic) + ".html";
}

THelpViewer::THelpViewer(QWidget* parent) : QDialog(parent), FBrowser(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Scrivet Help"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setModal(false);
  FBrowser->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FBrowser);
  resize(640, 560);
}

void THelpViewer::ShowTopic(const std::string& helpFileName, int topic) {
  const std::string page = HelpTopicPage(helpFileName, topic);
  const QString path = QString::fromStdString(page);
  if (QFileInfo(path).isFile()) {
    FCurrentPage = page;
    // The page's folder becomes the search path so relative links and images in the page resolve
    // beside it.
    FBrowser->setSearchPaths({QFileInfo(path).absolutePath()});
    FBrowser->setSource(QUrl::fromLocalFile(path));
  } else {
    // Cleared so that CurrentPage reports the last topic as missing; the path shown in the note is
    // HTML-escaped.
    FCurrentPage.clear();
    FBrowser->setHtml(
        QStringLiteral("<h3>Help topic %1 is not available</h3><p>The help page <tt>%2</tt> "
                       "could not be found. The help pages are installed in the HELP folder "
                       "beside the program.</p>")
            .arg(topic)
            .arg(path.toHtmlEscaped()));
  }
  // Together these bring a viewer that is already open to the front again.
  show();
  raise();
  activateWindow();
}

}  // namespace scrivet
