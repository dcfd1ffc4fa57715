#include "QuilloToDo/Controllers/UserDefaults.h"

#include "Platform/SystemLog/SystemLog.h"
#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/IniCoding.h"

#include <QEvent>
#include <QFileDevice>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace quillo {

namespace {

// Why the last save of each file failed, until it is reported or a save of it succeeds. Saves may
// run on any thread.
QMutex failureLock;
QHash<QString, QString> failures;

void recordSave(const QString& file, const std::optional<QString>& failure) {
    const QMutexLocker locker(&failureLock);
    if (failure) {
        failures.insert(file, *failure);
    } else {
        failures.remove(file);
    }
}

QString takeFailure(const QString& file) {
    const QMutexLocker locker(&failureLock);
    return failures.take(file);
}

bool readWhole(QIODevice& device, QSettings::SettingsMap& values) {
    values = IniCoding::decode(device.readAll());
    return true;
}

// QSettings hands over its temporary file, which it renames over the settings when this returns true.
// Its own sync before the rename then finds nothing left to write, so the sync here adds no waiting.
bool writeWhole(QIODevice& device, const QSettings::SettingsMap& values) {
    const QByteArray text = IniCoding::encode(values);
    auto* file = qobject_cast<QFileDevice*>(&device);
    std::optional<QString> failure;
    struct stat written {};
    if (!file) {
        failure = QStringLiteral("not a file");
    } else if (file->write(text) != text.size() || !file->flush()) {
        failure = file->errorString();
    } else if (::fdatasync(file->handle()) != 0 || ::fstat(file->handle(), &written) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
    } else if (written.st_size != text.size()) {
        failure = QStringLiteral("%1 of %2 bytes written").arg(written.st_size).arg(text.size());
    }
    recordSave(file ? file->fileName() : QString(), failure);
    return !failure;
}

QSettings::Format wholeWriteFormat() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("conf"), readWhole, writeWhole);
    return format;
}

}  // namespace

QString userDefaultsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/QuilloToDo/QuilloToDo.conf");
}

UserDefaults::UserDefaults(const QString& path, QObject* parent) : QSettings(path, wholeWriteFormat(), parent) {}

UserDefaults::~UserDefaults() {
    sync();
    reportFailedSave();
}

bool UserDefaults::event(QEvent* event) {
    const bool handled = QSettings::event(event);
    if (event->type() == QEvent::UpdateRequest) reportFailedSave();  // QSettings saves on this event
    return handled;
}

void UserDefaults::reportFailedSave() {
    // The status keeps the first error of the object's life: only the first failure can be seen.
    if (reported_ || status() != QSettings::AccessError) return;
    reported_ = true;
    QString why = takeFailure(fileName());
    if (why.isEmpty()) why = QStringLiteral("the file or its lock file could not be written");
    const QString line = QStringLiteral("Could not save the settings to ") + fileName() + QStringLiteral(" (") + why +
                         QStringLiteral("); the file keeps what it held before.");
    std::fprintf(stderr, "QuilloToDo: %s\n", qPrintable(line));
    platform::systemlog::write("[UserDefaults] " + platform::toStdString(line));
}

}  // namespace quillo
