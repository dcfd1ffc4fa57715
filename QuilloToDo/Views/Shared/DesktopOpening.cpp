#include "QuilloToDo/Views/Shared/DesktopOpening.h"

#include <QDesktopServices>

namespace quillo {

std::optional<QString> openOnDesktop(const QUrl& url) {
    if (QDesktopServices::openUrl(url)) return std::nullopt;
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    return QStringLiteral("Nothing on this system could open “%1”.").arg(shown);
}

}  // namespace quillo
