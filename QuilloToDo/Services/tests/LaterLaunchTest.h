#pragma once

#include "QuilloToDo/Services/tests/RemindersExportFixture.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quillo {

namespace fs = std::filesystem;

// Later launches as real processes, stopped by permission bits as a user is (as root they run as
// nobody, who then owns the folders): each sees only what the one before saved.
class LaterLaunchTest : public RemindersExportServiceTest {
protected:
    void SetUp() override {
        for (const auto& folder :
             {directory.path() / "data", configFolder(), directory.path() / "data-2", directory.path() / "config-2"})
            fs::create_directories(folder);
        if (::geteuid() != 0) return;
        for (const auto& path : {directory.path(), directory.path() / "data", configFolder(),
                                 directory.path() / "data-2", directory.path() / "config-2"})
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    fs::path configFolder() const { return directory.path() / "config"; }
    QString settingsFile() const { return platform::toQString(configFolder() / "QuilloToDo.conf"); }
    // Another copy's settings and data folders.
    QString otherSettingsFile() const { return platform::toQString(directory.path() / "config-2" / "QuilloToDo.conf"); }
    QString otherMappingPath() const {
        return platform::toQString(directory.path() / "data-2" / "reminders_mapping.json");
    }
    // The to-do `text` with an id that stays the same from launch to launch.
    static QString todo(const QString& text) {
        const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
        return QString::fromLatin1(hash).insert(20, '-').insert(16, '-').insert(12, '-').insert(8, '-').toUpper() +
               '=' + text;
    }
    static platform::UUID idOf(const QString& todo) {
        return *platform::UUID::parse(platform::toStdString(todo.section('=', 0, 0)));
    }
    // A later launch with the given settings and mapping files, started; `wrapper` is a program it
    // runs under, with its arguments.
    std::unique_ptr<QProcess> start(const QStringList& todos, const QString& settings, const QString& mapping,
                                    QStringList wrapper = {}) {
        QStringList arguments = QStringList{settings, mapping, platform::toQString(root())} + todos;
        QString program = REMINDERS_EXPORT_PROCESS;
        auto process = std::make_unique<QProcess>();
        if (!wrapper.isEmpty()) {
            arguments = wrapper.mid(1) + QStringList{program} + arguments;
            program = wrapper.front();
            // LeakSanitizer cannot work in a traced process; the launches that are not traced check leaks.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            const QString options = environment.value("ASAN_OPTIONS");
            environment.insert("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "detect_leaks=0");
            process->setProcessEnvironment(environment);
        }
        process->start(program, arguments);
        return process;
    }
    // What a started launch printed once it ended.
    static std::string printed(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().trimmed().toStdString();
    }
    // What the later launch printed.
    std::string launch(const QStringList& todos, QStringList wrapper = {}) {
        return printed(*start(todos, settingsFile(), mappingPath(), std::move(wrapper)));
    }
};

}  // namespace quillo
