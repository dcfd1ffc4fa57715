#include "QuilloToDo/Controllers/StoredBookmarks.h"

#include <QSettings>
#include <QVariant>

namespace quillo {

StoredBookmarks::StoredBookmarks(QSettings& settings, QString key) : settings_(settings), key_(std::move(key)) {}

QString StoredBookmarks::entryKey(const QByteArray& path) const {
    // "/" would be a group to QSettings; everything but letters, digits and "-._~" is encoded.
    return key_ + QLatin1Char('/') + QString::fromLatin1(path.toPercentEncoding());
}

std::map<QByteArray, QByteArray> StoredBookmarks::read() const {
    std::map<QByteArray, QByteArray> bookmarks;
    settings_.beginGroup(key_);
    for (const QString& name : settings_.childKeys()) {
        const QVariant value = settings_.value(name);
        if (value.typeId() == QMetaType::QByteArray) {
            bookmarks.insert_or_assign(QByteArray::fromPercentEncoding(name.toUtf8()), value.toByteArray());
        }
    }
    settings_.endGroup();
    return bookmarks;
}

void StoredBookmarks::store(const QByteArray& path, const QByteArray& bookmark) {
    const QString name = entryKey(path);
    const QVariant stored = settings_.value(name);
    if (stored.typeId() == QMetaType::QByteArray && stored.toByteArray() == bookmark) return;
    settings_.setValue(name, bookmark);
}

void StoredBookmarks::remove(const QByteArray& path) { settings_.remove(entryKey(path)); }

void StoredBookmarks::moveEarlierMap() {
    const QVariant earlier = settings_.value(key_);
    if (earlier.typeId() != QMetaType::QVariantMap) return;
    QVariantMap entries;  // by entry key; an entry of the group is newer than one of the map
    const QVariantMap map = earlier.toMap();
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        entries.insert(entryKey(entry.key().toUtf8()), entry.value());
    settings_.beginGroup(key_);
    for (const QString& name : settings_.allKeys())
        entries.insert(key_ + QLatin1Char('/') + name, settings_.value(name));
    settings_.endGroup();
    // QSettings removes a key only with everything under it: the group is written anew.
    settings_.remove(key_);
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) settings_.setValue(entry.key(), entry.value());
}

}  // namespace quillo
