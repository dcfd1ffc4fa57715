#include "QuilloToDo/Services/ReminderMapping.h"

#include "QuilloToDo/Services/AtomicFileWriter.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/SmallFile.h"
#include "Platform/QtBridge/QtText.h"
#include "Platform/SystemLog/SystemLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

namespace quillo::ReminderMappingFile {

namespace {

QString describedFile(const QString& path) { return QStringLiteral("The record of exported reminders ") + path; }

QString knownListsFile(const QString& path) {
    return platform::toQString(platform::toPath(path).parent_path() / "reminders_lists.json");
}

// The file's bytes; nothing when there is no such file.
std::optional<QByteArray> readWhole(const QString& path) {
    const std::filesystem::path file = platform::toPath(path);
    platform::SmallFile read = platform::SmallFile::read(file, std::numeric_limits<std::uintmax_t>::max());
    if (read.state == platform::SmallFile::State::missing) return std::nullopt;
    if (read.state == platform::SmallFile::State::read) return QByteArray::fromStdString(read.bytes);
    QString why;
    if (read.state == platform::SmallFile::State::failed) {
        why = QString::fromLocal8Bit(std::strerror(read.error));
    } else {
        std::error_code ignored;
        why = std::filesystem::is_directory(file, ignored) ? QString::fromLocal8Bit(std::strerror(EISDIR))
                                                           : QStringLiteral("not a regular file");
    }
    throw ReminderMappingError(
        platform::toStdString(describedFile(path) + QStringLiteral(" could not be read: ") + why + '.'));
}

ReminderMapping fromDictionary(const QVariantMap& dictionary) {
    ReminderMapping mapping;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const auto id = platform::UUID::parse(platform::toStdString(it.key()));
        if (id) mapping[*id] = platform::toStdString(it.value().toString());
    }
    return mapping;
}

// The mapping under the old settings key, read as it was read there: anything but a dictionary of
// texts is no mapping.
ReminderMapping fromSettings(const QSettings& settings) {
    const QVariant stored = settings.value(QString::fromLatin1(kSettingsKey));
    if (stored.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap dictionary = stored.toMap();
    for (const QVariant& value : dictionary) {
        if (value.typeId() != QMetaType::QString) return {};
    }
    return fromDictionary(dictionary);
}

}  // namespace

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/QuilloToDo/reminders_mapping.json");
}

ReminderMapping load(const QString& path) {
    const auto bytes = readWhole(path);
    if (!bytes) return {};
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parsing);
    const auto damaged = [&](const QString& why) {
        return ReminderMappingError(platform::toStdString(describedFile(path) + QStringLiteral(" is damaged (") + why +
                                                          QStringLiteral("); move it away to start afresh.")));
    };
    if (parsing.error != QJsonParseError::NoError) throw damaged(parsing.errorString());
    if (!document.isObject()) throw damaged(QStringLiteral("not an object"));
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) throw damaged(QStringLiteral("the value of ") + it.key() + " is not a text");
    }
    return fromDictionary(object.toVariantMap());
}

namespace {

void saveDocument(const QString& path, const QJsonDocument& document) {
    if (const auto failure = writeFileAtomically(path, document.toJson(QJsonDocument::Indented))) {
        throw ReminderMappingError(platform::toStdString(
            QStringLiteral("Could not save the record of exported reminders: ") + *failure + '.'));
    }
}

}  // namespace

void save(const QString& path, const ReminderMapping& mapping) {
    QJsonObject object;
    for (const auto& [id, identifier] : mapping) {
        object.insert(platform::toQString(std::string_view(id.uuidString())),
                      platform::toQString(std::string_view(identifier)));
    }
    saveDocument(path, QJsonDocument(object));
}

std::set<std::string> loadKnownLists(const QString& path) {
    const QString file = knownListsFile(path);
    const auto bytes = readWhole(file);
    if (!bytes) return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    std::set<std::string> lists;
    bool texts = document.isArray();
    for (const QJsonValue& value : document.array()) {
        texts = texts && value.isString();
        lists.insert(platform::toStdString(value.toString()));
    }
    if (!texts) {
        throw ReminderMappingError(
            platform::toStdString(describedFile(file) + QStringLiteral(" is damaged; move it away to start afresh.")));
    }
    return lists;
}

void saveKnownLists(const QString& path, const std::set<std::string>& lists) {
    QJsonArray array;
    for (const auto& list : lists) array.append(platform::toQString(std::string_view(list)));
    saveDocument(knownListsFile(path), QJsonDocument(array));
}

void removeLeftovers(const QString& path) {
    const std::filesystem::path file = platform::toPath(path);
    std::error_code error;
    for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        const auto replaced = platform::replacedFileName(it->path().filename().string());
        if (replaced == file.filename().string() || replaced == "reminders_lists.json")
            std::filesystem::remove(it->path(), ignored);
    }
}

ReminderMapping loadMovingFromSettings(const QString& path, QSettings& settings) {
    ReminderMapping mapping = load(path);
    if (!settings.contains(QString::fromLatin1(kSettingsKey))) return mapping;
    // The file is the newer record: its entries win.
    ReminderMapping merged = fromSettings(settings);
    for (auto& [id, identifier] : mapping) merged.insert_or_assign(id, std::move(identifier));
    save(path, merged);
    settings.remove(QString::fromLatin1(kSettingsKey));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // Harmless: the next launch merges it again, under the file's entries.
        platform::systemlog::write("[RemindersExport] The reminders mapping was moved to " +
                                   platform::toStdString(path) + ", but could not be removed from " +
                                   platform::toStdString(settings.fileName()));
    }
    return merged;
}

}  // namespace quillo::ReminderMappingFile
