#pragma once

#include "QuilloToDo/Services/RemindersExportService.h"
#include "QuilloToDo/Services/tests/FailingReminderStore.h"

#include "Platform/QtBridge/QtText.h"
#include "testing/TemporaryDirectory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace quillo {

namespace fs = std::filesystem;

inline TodoItem item(const std::string& text, MarkerKind kind, TodoStatus status) {
    static int counter = 0;
    TodoItem made;
    made.id = platform::UUID::random();
    made.kind = kind;
    made.status = status;
    made.text = made.rawText = text;
    made.libraryName = "Feature";
    made.libraryBookmarkID = "B1";
    made.eventName = "Day " + std::to_string(++counter);
    made.timelineID = "T1";
    made.timelineName = "Reel 1";
    made.timelineTimecode = "00:00:01:00";
    made.frameRateFPS = 25;
    return made;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Waits without blocking the event loop the future's continuations need; never waits forever.
template <class T>
T await(QFuture<T> future) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 60000)) throw std::runtime_error("timed out");
    if constexpr (!std::is_void_v<T>) {
        return future.result();
    } else {
        future.waitForFinished();  // finished already: rethrows a failure
    }
}

class RemindersExportServiceTest : public ::testing::Test {
protected:
    fs::path root() const { return directory.path() / "calendars"; }

    RemindersExportService& makeService() {
        auto store = std::make_unique<FailingStore>(root());
        failing = store.get();
        service = std::make_unique<RemindersExportService>(&defaults, mappingPath(), std::move(store));
        return *service;
    }
    QString mappingPath() const { return platform::toQString(directory.path() / "data" / "reminders_mapping.json"); }

    // What another process reads: python3 prints the file's bytes back as the standard output.
    static QByteArray readByAnotherProcess(const QString& path) {
        QProcess python;
        python.start("python3", {"-c", "import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb').read())", path});
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return python.readAllStandardOutput();
    }
    // The mapping as saved, read back by another process.
    ReminderMapping storedMapping() const {
        const QJsonObject stored = QJsonDocument::fromJson(readByAnotherProcess(mappingPath())).object();
        ReminderMapping mapping;
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const auto id = platform::UUID::parse(platform::toStdString(it.key()));
            EXPECT_TRUE(id && it.key() == it.key().toUpper()) << it.key().toStdString();
            if (id) mapping[*id] = platform::toStdString(it.value().toString());
        }
        return mapping;
    }

    // todoman with its own configuration, cache and XDG folders, so it never touches the user's.
    QByteArray todoman(const QStringList& arguments) {
        const QString base = platform::toQString(directory.path());
        const QString config = base + "/todoman.py";
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("path = \"%1/*\"\ncache_path = \"%2/todoman-cache.sqlite3\"\n"
                                  "date_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n")
                       .arg(platform::toQString(root()), base)
                       .toUtf8());
        file.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            environment.insert(name, base + "/todoman-home");
        }
        process.setProcessEnvironment(environment);
        process.start("todoman", QStringList{"--config", config} + arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    QJsonArray todomanList() {
        return QJsonDocument::fromJson(todoman({"--porcelain", "list", "--status", "ANY"})).array();
    }
    static QJsonObject bySummary(const QJsonArray& todos, const QString& summary) {
        for (const auto& todo : todos) {
            if (todo.toObject()["summary"].toString() == summary) return todo.toObject();
        }
        ADD_FAILURE() << "todoman does not list " << summary.toStdString();
        return {};
    }
    // Every reminder file under the root, in any list.
    std::vector<fs::path> reminderFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            if (entry.path().extension() == ".ics") files.push_back(entry.path());
        }
        return files;
    }
    // What is on disk agrees with `mapping`: each reminder has one file, and every file is mapped.
    static void expectAgreement(const std::vector<fs::path>& files, const ReminderMapping& mapping) {
        std::set<std::string> mapped;
        for (const auto& entry : mapping) mapped.insert(entry.second);
        std::set<std::string> seen;
        for (const auto& file : files) {
            EXPECT_TRUE(mapped.contains(file.stem().string())) << file << " is no mapped reminder";
            EXPECT_TRUE(seen.insert(file.stem().string()).second) << file << " is a second copy";
        }
    }
    std::vector<fs::path> filesIn(const std::string& listID) const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(root() / listID)) {
            if (entry.path().extension() == ".ics") files.push_back(entry.path());
        }
        return files;
    }

    testing::TemporaryDirectory directory;
    QSettings defaults{platform::toQString(directory.path() / "QuilloToDo.conf"), QSettings::IniFormat};
    FailingStore* failing = nullptr;
    std::unique_ptr<RemindersExportService> service;
};

}  // namespace quillo
