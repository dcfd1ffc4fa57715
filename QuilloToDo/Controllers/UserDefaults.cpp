#include "QuilloToDo/Controllers/UserDefaults.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/IniCoding.h"

#include <QEvent>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace quillo {

namespace {

// Why the last save of each file failed, until it is reported or a save of it succeeds; and the files
// written whole since their folder was last synced. Saves may run on any thread.
QMutex failureLock;
QHash<QString, QString> failures;
QSet<QString> writtenWhole;

void recordSave(const QString& file, const std::optional<QString>& failure) {
    const QMutexLocker locker(&failureLock);
    if (failure) {
        failures.insert(file, *failure);
    } else {
        failures.remove(file);
        writtenWhole.insert(file);
    }
}

bool takeWrittenWhole(const QString& file) {
    const QMutexLocker locker(&failureLock);
    return writtenWhole.remove(file);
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

// QSettings' lock file, left by a copy killed between making it and writing its holder's pid into it:
// Qt cannot tell that its holder ended and takes it as held for its first 30 seconds, every save
// waiting that long meanwhile. A live holder keeps an flock on it from the moment it is made, and
// its pid is in it a moment later; a lock file nobody holds and older than that moment is removed.
void removeLockOfEndedHolder(const QString& settingsFile) {
    const QByteArray lock = QFile::encodeName(settingsFile + QStringLiteral(".lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat status {};
    constexpr auto kBeingMade = std::chrono::seconds(1);
    const auto made = [&] {
        return std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec) +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(
                   std::chrono::nanoseconds(status.st_mtim.tv_nsec));
    };
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        std::chrono::system_clock::now() - made() > kBeingMade && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        // Only the file that was looked at, not one a copy made meanwhile under its name.
        if (::lstat(lock.constData(), &named) == 0 && named.st_ino == status.st_ino && named.st_dev == status.st_dev)
            ::unlink(lock.constData());
    }
    ::close(fd);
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

UserDefaults::UserDefaults(const QString& path, QObject* parent) : QSettings(path, wholeWriteFormat(), parent) {
    removeLockOfEndedHolder(fileName());
}

UserDefaults::~UserDefaults() {
    removeLockOfEndedHolder(fileName());
    sync();
    afterSave();
}

bool UserDefaults::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) removeLockOfEndedHolder(fileName());
    const bool handled = QSettings::event(event);
    if (event->type() == QEvent::UpdateRequest) afterSave();  // QSettings saves on this event
    return handled;
}

void UserDefaults::afterSave() {
    // QSettings renames the written file over the settings once the bytes are written: a crash
    // before the folder is synced may bring back the file before (the library just added gone).
    if (takeWrittenWhole(fileName())) {
        if (const auto failure = platform::syncFolder(platform::toPath(QFileInfo(fileName()).path())))
            report(QString::fromStdString(*failure), QStringLiteral("the new file may not survive a power cut"));
    }
    // The status keeps the first error of the object's life: only the first failure can be seen.
    if (status() != QSettings::AccessError) return;
    QString why = takeFailure(fileName());
    if (why.isEmpty()) why = QStringLiteral("the file or its lock file could not be written");
    report(why, QStringLiteral("the file keeps what it held before"));
}

void UserDefaults::report(const QString& why, const QString& outcome) {
    if (reported_) return;
    reported_ = true;
    const QString line = QStringLiteral("Could not save the settings to ") + fileName() + QStringLiteral(" (") + why +
                         QStringLiteral("); ") + outcome + QLatin1Char('.');
    std::fprintf(stderr, "QuilloToDo: %s\n", qPrintable(line));
    platform::systemlog::write("[UserDefaults] " + platform::toStdString(line));
}

}  // namespace quillo
