#pragma once

#include <QUrl>

class QLabel;
class QWidget;

// The two legal pages, over HTTPS on the maker's web server (its host is a build setting).
namespace quillo::LegalLinks {

// "/quillotodo-legal/privacy.html" on the legal host; made once on first use.
const QUrl& privacy();
// "/quillotodo-legal/terms.html" on the legal host; made once on first use.
const QUrl& terms();

// A link titled `title`; a screen reader reads its title. openOnActivation makes it open.
QLabel* link(const QString& title, const QUrl& url, QWidget* parent);

// Makes `note` the hidden, warning-coloured place where a link says that nothing could open it.
QLabel* asCannotOpenNote(QLabel* note);

// The desktop opens `link`'s target when it is activated; when nothing on this system can, `note`
// (see asCannotOpenNote) says so in the window.
void openOnActivation(QLabel* link, QLabel* note);

}  // namespace quillo::LegalLinks
