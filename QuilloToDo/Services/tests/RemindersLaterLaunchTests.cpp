#include "QuilloToDo/Services/tests/LaterLaunchTest.h"

#include "Platform/QtBridge/QtText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

namespace quillo {
namespace {

// A mapping that cannot be saved (a read-only data folder) or read (a file without permission) ends
// the export with an error before any reminder is written; the saved mapping stays as it was.
TEST_F(LaterLaunchTest, AMappingThatCannotBeSavedOrReadStopsTheExportBeforeAnyReminderIsWritten) {
    const QString a = todo("A"), b = todo("B"), c = todo("C");
    EXPECT_EQ(launch({a, b}), "created=2 updated=0 untouched=0");
    const QByteArray saved = readByAnotherProcess(mappingPath());
    ASSERT_EQ(storedMapping().size(), 2u);

    fs::permissions(directory.path() / "data", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(launch({a, b, c}), "error: Could not save the record of exported reminders: Could not write " +
                                     platform::toStdString(mappingPath()) + ": Permission denied.");
    EXPECT_EQ(readByAnotherProcess(mappingPath()), saved);
    EXPECT_EQ(reminderFiles().size(), 2u);
    fs::permissions(directory.path() / "data", fs::perms::owner_all);

    fs::permissions(platform::toPath(mappingPath()), fs::perms::none);
    EXPECT_EQ(launch({a, b, c}), "error: The record of exported reminders " + platform::toStdString(mappingPath()) +
                                     " could not be read: Permission denied.");
    EXPECT_EQ(readByAnotherProcess(mappingPath()), saved);
    EXPECT_EQ(reminderFiles().size(), 2u);
    fs::permissions(platform::toPath(mappingPath()), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(launch({a, b, c}), "created=1 updated=2 untouched=0");
    EXPECT_EQ(todomanList().size(), 3);
    EXPECT_EQ(storedMapping().size(), 3u);
}

// A read-only configuration folder keeps a mapping of an older version in the settings: it still
// moves to its own file, is merged again at each launch, and no reminder is made twice. A reminder
// file that cannot be opened is left as it is, keeps its entry and is counted as untouched.
TEST_F(LaterLaunchTest, AReadOnlyConfigurationFolderAndAFileThatCannotBeOpenedDoubleNothing) {
    const QString a = todo("A"), b = todo("B");
    EXPECT_EQ(launch({a, b}), "created=2 updated=0 untouched=0");
    const ReminderMapping mapping = storedMapping();
    {
        QSettings older(settingsFile(), QSettings::IniFormat);
        QVariantMap dictionary;
        for (const auto& [id, identifier] : mapping)
            dictionary.insert(platform::toQString(std::string_view(id.uuidString())),
                              platform::toQString(std::string_view(identifier)));
        older.setValue(ReminderMappingFile::kSettingsKey, dictionary);
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(platform::toPath(settingsFile()).c_str(), 65534, 65534), 0);
    }
    fs::remove(platform::toPath(mappingPath()));
    fs::permissions(configFolder(), fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_EQ(launch({a, b}), "created=0 updated=2 untouched=0");
    EXPECT_EQ(storedMapping(), mapping);
    EXPECT_TRUE(readByAnotherProcess(settingsFile()).contains("RemindersExport")) << "it could not be removed";

    const fs::path fileOfA = [&] {
        for (const auto& file : reminderFiles())
            if (file.stem() == mapping.at(idOf(a))) return file;
        return fs::path();
    }();
    const QByteArray before = readByAnotherProcess(platform::toQString(fileOfA));
    fs::permissions(fileOfA, fs::perms::none);
    EXPECT_EQ(launch({a, b}), "created=0 updated=1 untouched=1");
    EXPECT_EQ(readByAnotherProcess(platform::toQString(fileOfA)), before);
    EXPECT_EQ(storedMapping(), mapping);
    fs::permissions(fileOfA, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(todomanList().size(), 2);
    fs::permissions(configFolder(), fs::perms::owner_all);
}

// Every rename an export makes is followed by a sync of each folder it changed, so that a crash
// cannot take back a reminder the export reported: strace records a first export into a new list and
// a second one that moves the reminders into another.
TEST_F(LaterLaunchTest, EveryRenameIsFollowedByASyncOfTheFoldersItChanged) {
    const QStringList todos{todo("A"), todo("B")};
    const QRegularExpression renamed(
        R"re(^\d+ +rename(?:at2?)?\((?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]+)", (?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]+)".*\) = 0$)re");
    const QRegularExpression synced(R"re(^\d+ +fsync\(\d+<([^>]+)>\) = 0$)re");
    for (const QString run : {"first", "moving"}) {
        SCOPED_TRACE(run.toStdString());
        const QString trace = platform::toQString(directory.path()) + '/' + run + ".strace";
        EXPECT_EQ(
            launch(todos, {"strace", "-f", "-qq", "-y", "-e", "trace=rename,renameat,renameat2,fsync", "-o", trace}),
            run == "first" ? "created=2 updated=0 untouched=0" : "created=0 updated=2 untouched=0");
        const QStringList lines = QString::fromUtf8(readByAnotherProcess(trace)).split('\n');
        int renames = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto match = renamed.match(lines[i]);
            if (!match.hasMatch()) continue;
            ++renames;
            for (const QString& path : {match.captured(1), match.captured(2)}) {
                const QString folder = path.section('/', 0, -2);
                const bool later = std::any_of(lines.begin() + i, lines.end(), [&](const QString& line) {
                    const auto sync = synced.match(line);
                    return sync.hasMatch() && sync.captured(1) == folder;
                });
                EXPECT_TRUE(later) << folder.toStdString() << " is not synced after " << lines[i].toStdString();
            }
        }
        // The mapping, the new list's title, the list itself and two reminders, moved in the second run.
        EXPECT_GE(renames, run == "first" ? 5 : 7);
    }
    EXPECT_EQ(todomanList().size(), 2);
}

// Another client renamed a reminder's file (the UID inside stays, and names it) and completed it: the
// next export finds it by that UID, rewrites it under its new name in the list it moves it to, and
// makes no second one; the completion refresh keeps its entry and reads its completion.
TEST_F(LaterLaunchTest, AReminderFileAnotherClientRenamedIsFoundByItsUID) {
    const QString a = todo("A"), b = todo("B");
    EXPECT_EQ(launch({a, b}), "created=2 updated=0 untouched=0");
    const ReminderMapping mapping = storedMapping();
    const fs::path file = [&] {
        for (const auto& found : reminderFiles())
            if (found.stem() == mapping.at(idOf(a))) return found;
        return fs::path();
    }();
    QProcess rename;
    rename.start("mv", {platform::toQString(file), platform::toQString(file.parent_path() / "from-the-phone.ics")});
    ASSERT_TRUE(rename.waitForFinished(30000) && rename.exitCode() == 0);
    todoman({"done", QString::number(bySummary(todomanList(), "A")["id"].toInt())});
    // The file todoman wrote is the launches' user's, as every file in the folder.
    if (::geteuid() == 0) {
        for (const auto& found : reminderFiles()) ASSERT_EQ(::chown(found.c_str(), 65534, 65534), 0);
    }

    EXPECT_EQ(launch({a, b}), "created=0 updated=2 untouched=0");
    const auto todos = todomanList();
    ASSERT_EQ(todos.size(), 2);
    EXPECT_TRUE(bySummary(todos, "A")["completed"].toBool());
    std::set<std::string> names;
    for (const auto& found : reminderFiles()) names.insert(found.filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"from-the-phone.ics", mapping.at(idOf(b)) + ".ics"}));

    auto& export_ = makeService();
    await(export_.refreshCompletionState());
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{idOf(a)});
}

// A launch killed at a rename of its export (by strace, as it enters the call) leaves the hidden
// temporary file or half-made list it was renaming; the next export clears what the ones before left
// (each export clears before it writes), and leaves hidden files that are not its own alone.
TEST_F(LaterLaunchTest, WhatAnExportKilledMidwayLeftIsClearedByTheNext) {
    const fs::path foreign = root() / "Other" / ".draft.ics.tmp";
    fs::create_directories(foreign.parent_path());
    std::ofstream(foreign) << "x";
    if (::geteuid() == 0) {
        for (const auto& path : {root(), foreign.parent_path()}) ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const auto leftovers = [&] {
        std::set<std::string> names;
        for (const auto& folder : {root(), directory.path() / "data"}) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.front() == '.' && name.ends_with(".tmp") && entry.path() != foreign) names.insert(name);
            }
        }
        return names;
    };
    // The mapping, the new list's title in the half-made list, then a reminder.
    for (const int rename : {1, 2, 4}) {
        auto killed = start({todo("A"), todo("B")}, settingsFile(), mappingPath(),
                            {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                             "inject=rename,renameat,renameat2:signal=KILL:when=" + QString::number(rename)});
        ASSERT_TRUE(killed->waitForFinished(60000));
        EXPECT_FALSE(leftovers().empty()) << "killed at rename " << rename << " left nothing";
    }
    // None of the killed launches renamed a reminder into place.
    EXPECT_EQ(launch({todo("A"), todo("B")}), "created=2 updated=0 untouched=0");
    EXPECT_EQ(leftovers(), std::set<std::string>());
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_EQ(todomanList().size(), 2);
}

// Two copies of the application (two settings folders) export into one reminders folder at once, as
// real processes started together, pair after pair: they take turns, so their new lists never share
// a name, which todoman would refuse, and with one data folder too, each to-do has one reminder.
TEST_F(LaterLaunchTest, TwoCopiesExportingAtOnceTakeTurns) {
    const QStringList todos{todo("A"), todo("B")};
    for (int pair = 0; pair < 20; ++pair) {
        const bool oneDataFolder = pair % 2 == 1;
        SCOPED_TRACE("pair " + std::to_string(pair) + (oneDataFolder ? ", one data folder" : ", two data folders"));
        fs::remove_all(root());
        fs::remove(platform::toPath(mappingPath()));
        fs::remove(platform::toPath(otherMappingPath()));
        auto first = start(todos, settingsFile(), mappingPath());
        auto second = start(todos, otherSettingsFile(), oneDataFolder ? mappingPath() : otherMappingPath());
        printed(*first);
        printed(*second);
        std::multiset<std::string> lists;
        for (const auto& todo : todomanList()) lists.insert(todo.toObject()["list"].toString().toStdString());
        // With one data folder, the later one moved the earlier one's reminders into its own list.
        using Lists = std::multiset<std::string>;
        EXPECT_EQ(lists, (oneDataFolder ? Lists{"Cut 2", "Cut 2"} : Lists{"Cut", "Cut", "Cut 2", "Cut 2"}));
        if (oneDataFolder) expectAgreement(reminderFiles(), ReminderMappingFile::load(mappingPath()));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace quillo
