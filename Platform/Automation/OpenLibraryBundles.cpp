#include "Platform/Automation/OpenLibraryBundles.h"

#include "Platform/Automation/LibraryBundlePath.h"

#include <QSet>
#include <QStringConverter>

namespace platform::OpenLibraryBundles {

namespace {

bool isDatabase(const QByteArray& path) {
    return path.startsWith('/') &&
           (path.endsWith("/CurrentVersion.fcpevent") || path.endsWith("/CurrentVersion.flexolibrary"));
}

}  // namespace

std::optional<QStringList> inOpenFiles(const QByteArrayList& openFiles) {
    QStringList bundles;
    QSet<QString> seen;
    for (const auto& path : openFiles) {
        if (!isDatabase(path)) continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(path);
        if (decoder.hasError()) return std::nullopt;
        const auto bundle = LibraryBundlePath::enclosingBundle(text);
        if (!bundle || seen.contains(*bundle)) continue;
        seen.insert(*bundle);
        bundles.append(*bundle);
    }
    return bundles;
}

}  // namespace platform::OpenLibraryBundles
