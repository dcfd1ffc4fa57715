#include "QuilloToDo/Views/SettingsWindow/LegalLinks.h"

#include <QLabel>

namespace quillo::LegalLinks {

namespace {
QUrl page(const char* path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(QUILLO_LEGAL_HOST));
    url.setPath(QString::fromLatin1(path));
    return url;
}
}  // namespace

const QUrl& privacy() {
    static const QUrl url = page("/quillotodo-legal/privacy.html");
    return url;
}

const QUrl& terms() {
    static const QUrl url = page("/quillotodo-legal/terms.html");
    return url;
}

QLabel* link(const QString& title, const QUrl& url, QWidget* parent) {
    auto* label =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded), title), parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);  // the system opens them
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setAccessibleName(title);
    return label;
}

}  // namespace quillo::LegalLinks
