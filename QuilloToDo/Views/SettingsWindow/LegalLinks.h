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

// A link titled `title` that the system opens; a screen reader reads its title.
QLabel* link(const QString& title, const QUrl& url, QWidget* parent);

}  // namespace quillo::LegalLinks
