#include "QuilloToDo/Views/SettingsWindow/LegalLinks.h"

#include "QuilloDesignKit/QuilloColor.h"
#include "QuilloToDo/Views/Shared/DesktopOpening.h"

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
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setAccessibleName(title);
    return label;
}

QLabel* asCannotOpenNote(QLabel* note) {
    note->setWordWrap(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Color::orange());
    note->setPalette(palette);
    note->hide();
    return note;
}

void openOnActivation(QLabel* link, QLabel* note) {
    QObject::connect(link, &QLabel::linkActivated, note, [note](const QString& target) {
        const std::optional<QString> message = openOnDesktop(QUrl(target));
        note->setText(message.value_or(QString()));
        note->setAccessibleName(message.value_or(QString()));
        note->setVisible(message.has_value());
    });
}

}  // namespace quillo::LegalLinks
