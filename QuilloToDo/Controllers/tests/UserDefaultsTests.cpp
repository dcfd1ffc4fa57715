#include "QuilloToDo/Controllers/UserDefaults.h"

#include "Platform/SystemLog/SystemLog.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryDirectory.h"
#include "testing/ToolRun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

using quillo::UserDefaults;
using quillo::testing::SmallFileSystem;

namespace {

QString qPath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

// The file as another process reads it.
std::string readByAnotherProcess(const std::filesystem::path& path) {
    return quillo::testing::runCommand("cat " + quillo::testing::shellQuoted(path)).output;
}

// The save the event loop runs after a change.
void runPendingSave(UserDefaults& defaults) { QCoreApplication::sendPostedEvents(&defaults, QEvent::UpdateRequest); }

}  // namespace

TEST(UserDefaults, OneINIFileUnderTheUsersConfigurationFolder) {
    quillo::testing::TemporaryDirectory dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString config = qPath(dir.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString path = quillo::userDefaultsPath();
    {
        UserDefaults settings;
        settings.setValue("QuilloToDo.ListGrouping", "event");
    }
    if (saved.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", saved);
    }

    EXPECT_EQ(path, config + "/QuilloToDo/QuilloToDo.conf");
    const QSettings reread(path, QSettings::IniFormat);
    EXPECT_EQ(reread.value("QuilloToDo.ListGrouping"), "event");
}

// QSettings::IniFormat leaves an empty file here and reports no error: the next launch starts afresh.
TEST(UserDefaults, ASaveThatDoesNotFitLeavesTheFileAsItWasSaysSoOnceAndLandsLater) {
    struct Disk {
        SmallFileSystem::Kind kind;
        std::uintmax_t leftFree;  // 0: not even the lock file QSettings writes first fits
    };
    for (const Disk disk : {Disk{SmallFileSystem::Kind::ext4, 1024}, Disk{SmallFileSystem::Kind::tmpfs, 4096},
                            Disk{SmallFileSystem::Kind::tmpfs, 0}}) {
        SCOPED_TRACE(disk.kind == SmallFileSystem::Kind::ext4 ? "ext4" : "tmpfs");
        SCOPED_TRACE(disk.leftFree);
        SmallFileSystem fileSystem(disk.kind, 4 << 20);
        if (!fileSystem.isMounted()) GTEST_SKIP() << fileSystem.error();
        const std::filesystem::path file = fileSystem.path() / "QuilloToDo.conf";
        {
            UserDefaults defaults(qPath(file));
            defaults.setValue("QuilloToDo.ListGrouping", "event");
            defaults.setValue("QuilloToDo.ExcludedTimelineIDs", QVariantList{"a", "b"});
        }
        const std::string before = readByAnotherProcess(file);
        ASSERT_NE(before.find("QuilloToDo.ListGrouping=event"), std::string::npos);
        fileSystem.fill(disk.leftFree);
        const QString expanded(8192, QLatin1Char('x'));
        ASSERT_LT(fileSystem.freeBytes(), static_cast<std::uintmax_t>(expanded.size()));

        std::vector<std::string> logged;
        const platform::systemlog::Capture capture([&](std::string_view line) { logged.emplace_back(line); });
        {
            UserDefaults defaults(qPath(file));
            defaults.setValue("QuilloToDo.ExpandedEvents", expanded);
            EXPECT_FALSE(defaults.save());
            defaults.setValue("windowGlassDarkness", 0.25);
            runPendingSave(defaults);
            EXPECT_FALSE(defaults.save());
            EXPECT_EQ(readByAnotherProcess(file), before);
            ASSERT_EQ(logged.size(), 1U);
            EXPECT_NE(logged[0].find("Could not save the settings to " + file.string()), std::string::npos);
            const std::string why = disk.leftFree > 0 ? "No space left on device" : "lock file could not be written";
            EXPECT_NE(logged[0].find(why), std::string::npos);
            EXPECT_NE(logged[0].find("the file keeps what it held before"), std::string::npos);
            EXPECT_EQ(defaults.value("QuilloToDo.ExpandedEvents"), expanded);  // kept for the next save

            fileSystem.release();
        }
        EXPECT_EQ(logged.size(), 1U);
        const QSettings reread(qPath(file), QSettings::IniFormat);
        EXPECT_EQ(reread.value("QuilloToDo.ListGrouping"), "event");
        EXPECT_EQ(reread.value("QuilloToDo.ExpandedEvents"), expanded);
        EXPECT_EQ(reread.value("windowGlassDarkness"), "0.25");
    }
}

// An empty lock file stalls every save for 30 s: Qt cannot tell that the copy which made it ended.
TEST(UserDefaults, ALockFileLeftByAnEndedCopyIsRemovedOneHeldOrJustMadeIsKept) {
    namespace fs = std::filesystem;
    quillo::testing::TemporaryDirectory dir;
    const fs::path file = dir.path() / "QuilloToDo.conf";
    const fs::path lock = dir.path() / "QuilloToDo.conf.lock";
    const auto makeLock = [&](std::chrono::seconds age) {
        ASSERT_EQ(quillo::testing::runCommand(": > " + quillo::testing::shellQuoted(lock)).status, 0);
        fs::last_write_time(lock, fs::last_write_time(lock) - age);
    };

    makeLock(std::chrono::seconds(0));
    { UserDefaults defaults(qPath(file)); }
    EXPECT_TRUE(fs::exists(lock)) << "a lock file its copy may still be making";

    makeLock(std::chrono::seconds(60));
    QProcess holder;
    // The holder itself becomes the sleep, so killing it lets go of the lock.
    holder.start("sh", {"-c", "exec 9<\"$0\" && flock 9 && exec sleep 60", qPath(lock)});
    ASSERT_TRUE(holder.waitForStarted());
    const auto heldElsewhere = [&] {
        const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        return held;
    };
    ASSERT_TRUE(QTest::qWaitFor(heldElsewhere, 10000));
    { UserDefaults defaults(qPath(file)); }
    EXPECT_TRUE(fs::exists(lock)) << "a lock file another process holds";
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());

    UserDefaults defaults(qPath(file));
    EXPECT_FALSE(fs::exists(lock)) << "a lock file nobody holds";
    defaults.setValue("QuilloToDo.ListGrouping", "event");
    runPendingSave(defaults);
    EXPECT_TRUE(defaults.save());
    EXPECT_NE(readByAnotherProcess(file).find("QuilloToDo.ListGrouping=event"), std::string::npos);
}

// QuilloToDo.conf a link into a folder of dotfiles: the file it leads to gets each save, the link
// stays, and the saves land in the order they were made, the last one last. Who waits for what on
// which thread, and which folder is synced, scripts/window-settings traces in the real program.
TEST(UserDefaults, SavesGoThroughALinkInTheOrderTheyWereMade) {
    namespace fs = std::filesystem;
    quillo::testing::TemporaryDirectory dir;
    const fs::path target = dir.path() / "dotfiles" / "QuilloToDo.conf";
    fs::create_directories(target.parent_path());
    fs::create_directories(dir.path() / "config");
    fs::create_symlink("../dotfiles/QuilloToDo.conf", dir.path() / "config" / "QuilloToDo.conf");
    {
        UserDefaults defaults(qPath(dir.path() / "config" / "QuilloToDo.conf"));
        for (int step = 0; step <= 50; ++step) {
            defaults.setValue("windowGlassDarkness", step);
            if (step % 2 == 0) defaults.setValue("QuilloToDo.ListGrouping", QString::number(step));
            runPendingSave(defaults);
        }
        EXPECT_TRUE(defaults.save());
        EXPECT_TRUE(fs::is_symlink(dir.path() / "config" / "QuilloToDo.conf"));
        const std::string saved = readByAnotherProcess(target);
        EXPECT_NE(saved.find("QuilloToDo.ListGrouping=50\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("windowGlassDarkness=50\n"), std::string::npos) << saved;
        defaults.setValue("windowGlassDarkness", 0.75);
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "config" / "QuilloToDo.conf"));
    EXPECT_NE(readByAnotherProcess(target).find("windowGlassDarkness=0.75\n"), std::string::npos)
        << "the last change, not saved before the end, was lost";
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        EXPECT_EQ(entry.path().filename(), "QuilloToDo.conf") << "left behind";
}
