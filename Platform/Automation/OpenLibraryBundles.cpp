#include "Platform/Automation/OpenLibraryBundles.h"

#include "Platform/Automation/LibraryBundlePath.h"
#include "Platform/QtBridge/QtText.h"

#include <QSet>

#include <optional>

namespace platform::OpenLibraryBundles {

namespace {

bool isDatabase(const QByteArray& path) {
    return path.startsWith('/') &&
           (path.endsWith("/CurrentVersion.fcpevent") || path.endsWith("/CurrentVersion.flexolibrary"));
}

// The nearest of the path and its ancestors that is a bundle, byte for byte. Its extension is ASCII,
// which a name's bytes that are not UTF-8 leave as it is in the name's text.
std::optional<QByteArray> enclosingBundle(QByteArray path) {
    while (path.size() > 1) {
        if (LibraryBundlePath::isBundle(QString::fromUtf8(path))) return path;
        path.truncate(path.lastIndexOf('/'));
    }
    return std::nullopt;
}

}  // namespace

QList<QUrl> inOpenFiles(const QByteArrayList& openFiles) {
    QList<QUrl> bundles;
    QSet<QByteArray> seen;
    for (const auto& path : openFiles) {
        if (!isDatabase(path)) continue;
        const auto bundle = enclosingBundle(path);
        if (!bundle || seen.contains(*bundle)) continue;
        seen.insert(*bundle);
        bundles.append(toFileURL(bundle->toStdString()));
    }
    return bundles;
}

}  // namespace platform::OpenLibraryBundles
