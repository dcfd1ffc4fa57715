#include "QuilloToDo/Controllers/UserDefaults.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/IniCoding.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDevice>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace quillo {

namespace {

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// For each file a UserDefaults has open, what QSettings last read from it or wrote into it itself.
// QSettings reads a file again before it saves and when another object opens it, whenever it changed
// on disk, which the writer makes it do: what it would read then is merged under the changes it
// holds, and a value added and removed since it last read the file would come back. Given this, it
// reads what it read before and loses nothing. Saves may run on any thread.
struct ReadByQSettings {
    QSettings::SettingsMap values;
    int users = 0;
};
QMutex readLock;
QHash<QString, ReadByQSettings> readByQSettings;

bool readWhole(QIODevice& device, QSettings::SettingsMap& values) {
    if (const auto* file = qobject_cast<QFileDevice*>(&device)) {
        const QMutexLocker locker(&readLock);
        if (const auto read = readByQSettings.constFind(file->fileName()); read != readByQSettings.constEnd()) {
            values = read->values;
            return true;
        }
    }
    values = IniCoding::decode(device.readAll());
    return true;
}

// The reason the last write on this thread failed, for the writer to report.
thread_local QString writeFailure;

// QSettings hands over its temporary file, which it syncs and renames over the settings when this
// returns true. On the main thread it is refused: the user defaults' writer saves from there. Another
// thread's QSettings object saves here, each byte on disk before the rename (QSettings::IniFormat
// would rename a short or empty file over the settings on a full disk and report success).
bool writeWhole(QIODevice& device, const QSettings::SettingsMap& values) {
    if (onMainThread()) return false;
    const QByteArray text = IniCoding::encode(values);
    auto* file = qobject_cast<QFileDevice*>(&device);
    struct stat written {};
    if (!file) {
        writeFailure = QStringLiteral("not a file");
    } else if (file->write(text) != text.size() || !file->flush()) {
        writeFailure = file->errorString();
    } else if (::fdatasync(file->handle()) != 0 || ::fstat(file->handle(), &written) != 0) {
        writeFailure = QString::fromLocal8Bit(std::strerror(errno));
    } else if (written.st_size != text.size()) {
        writeFailure = QStringLiteral("%1 of %2 bytes written").arg(written.st_size).arg(text.size());
    } else {
        const QMutexLocker locker(&readLock);
        if (const auto read = readByQSettings.find(file->fileName()); read != readByQSettings.end())
            read->values = values;
        return true;
    }
    return false;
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

// Through symbolic links (into a folder of dotfiles, say), the file they lead to: that is the file
// replaced, and its folder the one synced. A link that leads nowhere leads to where it names.
std::filesystem::path replacedFile(const QString& file) {
    namespace fs = std::filesystem;
    fs::path target = platform::toPath(file);
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(target, error); ++hops) {
        const fs::path to = fs::read_symlink(target, error);
        if (error) break;
        target = (to.is_absolute() ? to : target.parent_path() / to).lexically_normal();
    }
    return target;
}

// Writes the values it is given on a thread of its own, the newest when several wait.
class UserDefaults::Writer {
public:
    Writer(QString file, QSettings::SettingsMap onDisk)
        : file_(std::move(file)), written_(std::move(onDisk)), thread_([this] { run(); }) {}

    ~Writer() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // `throughQSettings`: by a QSettings object of the writer's thread, which writes what every one
    // on the file holds in memory and leaves nothing pending there: a QSettings object opened on the
    // file later would otherwise take those changes from Qt's cache over what the file holds then.
    void write(QSettings::SettingsMap values, bool throughQSettings) {
        {
            const std::lock_guard lock(mutex_);
            throughQSettings = throughQSettings || (waiting_ && waiting_->throughQSettings);
            waiting_ = Job{std::move(values), throughQSettings};
        }
        changed_.notify_all();
    }

    // Once nothing waits or is being written: whether the file holds `values` (as far as this
    // writer knows: another program may have changed it).
    bool holdsOnceWritten(const QSettings::SettingsMap& values) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !waiting_ && !busy_; });
        return written_ == values;
    }

    bool holds(const QSettings::SettingsMap& values) {
        const std::lock_guard lock(mutex_);
        return waiting_ ? waiting_->values == values : written_ == values;
    }

private:
    struct Job {
        QSettings::SettingsMap values;
        bool throughQSettings = false;
    };

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return waiting_ || stopping_; });
            if (!waiting_) return;
            Job job = std::move(*waiting_);
            waiting_.reset();
            busy_ = true;
            lock.unlock();
            const bool landed = job.throughQSettings ? writeThroughQSettings() : writeFile(job.values);
            lock.lock();
            if (landed) written_ = std::move(job.values);
            busy_ = false;
            changed_.notify_all();
        }
    }

    bool writeThroughQSettings() {
        writeFailure.clear();
        QSettings settings(file_, wholeWriteFormat());
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            report(writeFailure.isEmpty() ? QStringLiteral("the file or its lock file could not be written")
                                          : writeFailure,
                   QStringLiteral("the file keeps what it held before"));
            return false;
        }
        return syncFolderOf(replacedFile(file_));
    }

    // Whether the file holds `values` now.
    bool writeFile(const QSettings::SettingsMap& values) {
        const std::filesystem::path target = replacedFile(file_);
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        const QByteArray text = IniCoding::encode(values);
        const auto failure = platform::replaceFileAtomically(
            target, std::string_view(text.constData(), static_cast<std::size_t>(text.size())), {},
            platform::FolderSync::byCaller);
        if (failure) {
            report(QString::fromStdString(*failure), QStringLiteral("the file keeps what it held before"));
            return false;
        }
        return syncFolderOf(target);
    }

    // The rename into it survives a power cut; the file holds what was written in any case.
    bool syncFolderOf(const std::filesystem::path& file) {
        if (const auto failure = platform::syncFolder(file.parent_path()))
            report(QString::fromStdString(*failure), QStringLiteral("the new file may not survive a power cut"));
        return true;
    }

    // Once in the writer's life, on stderr and in the system log.
    void report(const QString& why, const QString& outcome) {
        if (reported_) return;
        reported_ = true;
        const QString line = QStringLiteral("Could not save the settings to ") + file_ + QStringLiteral(" (") + why +
                             QStringLiteral("); ") + outcome + QLatin1Char('.');
        std::fprintf(stderr, "QuilloToDo: %s\n", qPrintable(line));
        platform::systemlog::write("[UserDefaults] " + platform::toStdString(line));
    }

    const QString file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    QSettings::SettingsMap written_;
    bool busy_ = false;
    bool stopping_ = false;
    bool reported_ = false;  // writer thread only
    std::thread thread_;
};

QString userDefaultsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/QuilloToDo/QuilloToDo.conf");
}

namespace {

QSettings::SettingsMap valuesOf(const QSettings& settings) {
    QSettings::SettingsMap values;
    for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
    return values;
}

}  // namespace

UserDefaults::UserDefaults(const QString& path, QObject* parent) : QSettings(path, wholeWriteFormat(), parent) {
    removeLockOfEndedHolder(fileName());
    QSettings::SettingsMap values = valuesOf(*this);
    {
        const QMutexLocker locker(&readLock);
        ReadByQSettings& read = readByQSettings[fileName()];
        if (read.users++ == 0) read.values = values;
    }
    writer_ = std::make_unique<Writer>(fileName(), std::move(values));
}

UserDefaults::~UserDefaults() {
    save();
    {
        const QMutexLocker locker(&readLock);
        if (--readByQSettings[fileName()].users == 0) readByQSettings.remove(fileName());
    }
    writer_.reset();
    // Should the save have left the lock file QSettings takes.
    removeLockOfEndedHolder(fileName());
}

bool UserDefaults::save() {
    const QSettings::SettingsMap values = valuesOf(*this);
    writer_->write(values, true);
    return writer_->holdsOnceWritten(values);
}

void UserDefaults::queueSave() {
    QSettings::SettingsMap values = valuesOf(*this);
    if (!writer_->holds(values)) writer_->write(std::move(values), false);
}

bool UserDefaults::event(QEvent* event) {
    if (event->type() != QEvent::UpdateRequest) return QSettings::event(event);
    // Not passed on: QSettings would save on the main thread (its lock file alone is synced there),
    // and only a save of its own lets a later change ask again. Later changes are looked for
    // whenever the event loop has nothing left to do: a few values compared, most of them shared.
    queueSave();
    if (!watchingForChanges_) {
        if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
            watchingForChanges_ = true;
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &UserDefaults::queueSave);
        }
    }
    return true;
}

}  // namespace quillo
