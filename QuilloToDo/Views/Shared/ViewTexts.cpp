#include "QuilloToDo/Views/Shared/ViewTexts.h"

#include "Platform/QtBridge/QtText.h"

#include <QLocale>
#include <QStringList>

namespace quillo {
namespace {

const QString kEnDash = QStringLiteral("\u2013");

}  // namespace

QString markerCountText(qint64 count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" marker") : QStringLiteral(" markers"));
}

QString connectedExtensionsText(qint64 count) { return QString::number(count) + QStringLiteral(" connected"); }

QString pollingNamesText(qint64 count) {
    return QStringLiteral("polling ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" name") : QStringLiteral(" names"));
}

QString lastScanText(const std::optional<QDateTime>& date) {
    if (!date) return kEnDash;
    return QLocale().toString(date->toLocalTime().time(), QLocale::ShortFormat);
}

QString detailValueText(const std::optional<std::string>& value) {
    return value ? platform::toQString(std::string_view(*value)) : kEnDash;
}

QString unavailableLibrariesTitle(qsizetype count) {
    return count == 1 ? QStringLiteral("1 library is unavailable")
                      : QString::number(count) + QStringLiteral(" libraries are unavailable");
}

QString unavailableLibraryLines(const UnavailableLibraries& libraries) {
    QStringList lines;
    for (const UnavailableLibrary& library : libraries)
        lines.append(library.name + QStringLiteral(": ") + library.reason);
    return lines.join(QLatin1Char('\n'));
}

QString unavailableLibrariesDescription(const UnavailableLibraries& libraries) {
    const QString back = libraries.size() == 1
                             ? QStringLiteral("Once it is back, \u201cRefresh now\u201d reads it again.")
                             : QStringLiteral("Once they are back, \u201cRefresh now\u201d reads them again.");
    return unavailableLibraryLines(libraries) + QLatin1Char('\n') + back;
}

}  // namespace quillo
