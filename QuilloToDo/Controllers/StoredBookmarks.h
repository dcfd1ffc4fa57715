#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class QSettings;

namespace quillo {

// The watched libraries' bookmarks in the user defaults: one value per bundle in the group `key`,
// named by the bundle's path bytes percent-encoded (a path need not be UTF-8), holding its bookmark
// data. Each entry is read on its own: one whose value is not data (text, or damage) hides no other,
// and stays stored until a bookmark for its path replaces it or its library is removed.
//
// Earlier versions kept them all in one map of path text to data under `key` itself. moveEarlierMap()
// moves its entries into the group as they are, readable or not; a value there that is no map cannot
// be read and stays as it is.
class StoredBookmarks {
public:
    StoredBookmarks(QSettings& settings, QString key);

    // Every entry whose value is data, by path bytes.
    std::map<QByteArray, QByteArray> read() const;
    // Writes only when the stored value differs: restoring unchanged libraries writes nothing.
    void store(const QByteArray& path, const QByteArray& bookmark);
    void remove(const QByteArray& path);
    void moveEarlierMap();

private:
    QString entryKey(const QByteArray& path) const;

    QSettings& settings_;
    QString key_;
};

}  // namespace quillo
