#include "QuilloToDo/Services/ExportError.h"
#include "QuilloToDo/Services/RemindersExportService.h"
#include "QuilloToDo/Services/tests/RemindersExportFixture.h"

#include "Platform/QtBridge/QtText.h"
#include "Platform/Reminders/ReminderStore.h"
#include "Platform/Reminders/ReminderStoreError.h"
#include "Platform/Reminders/ReminderStoreLock.h"
#include "Platform/SystemLog/SystemLog.h"
#include "testing/Thrown.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>

namespace quillo {
namespace {

TEST_F(RemindersExportServiceTest, ARealClientListsTheRemindersAndWhatItCompletesOrDeletesIsReadBack) {
    auto& export_ = makeService();
    auto open = item("Fix the grade", MarkerKind::todo, TodoStatus::open);
    open.assigneeName = "Ana";
    const auto done = item("Swap music", MarkerKind::todo, TodoStatus::done);
    const auto chapter = item("Act two", MarkerKind::chapter, TodoStatus::unknown);

    const auto result = await(export_.exportItems({open, done, chapter}, QString("  Cut v2 \n"), std::nullopt));
    EXPECT_EQ(result.createdCount, 3);
    EXPECT_EQ(result.updatedCount, 0);
    EXPECT_EQ(result.listTitle, "Cut v2");
    ASSERT_EQ(export_.availableLists().size(), 1);
    EXPECT_EQ(export_.availableLists()[0].title, "Cut v2");
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{done.id});
    EXPECT_EQ(storedMapping(), export_.exportedReminderIDs());

    auto todos = todomanList();
    ASSERT_EQ(todos.size(), 3);
    const auto listedOpen = bySummary(todos, "Ana: Fix the grade");
    EXPECT_EQ(listedOpen["priority"].toInt(), 1);
    EXPECT_EQ(listedOpen["list"].toString(), "Cut v2");
    EXPECT_FALSE(listedOpen["completed"].toBool());
    EXPECT_EQ(bySummary(todos, "Swap music")["priority"].toInt(), 0);
    EXPECT_TRUE(bySummary(todos, "Swap music")["completed"].toBool());
    EXPECT_EQ(bySummary(todos, "Act two")["description"].toString(),
              "Feature › Day 3 › Reel 1 @ 00:00:01:00\nFrom QuilloToDo (Chapter)");

    todoman({"done", QString::number(listedOpen["id"].toInt())});
    todoman({"delete", "--yes", QString::number(bySummary(todos, "Act two")["id"].toInt())});
    await(export_.refreshCompletionState());
    EXPECT_EQ(export_.completedInReminders(), (ReminderIDSet{open.id, done.id}));
    EXPECT_FALSE(export_.exportedReminderIDs().contains(chapter.id));
    EXPECT_EQ(storedMapping(), export_.exportedReminderIDs());

    // Ticked off by the user, it stays completed though its to-do is still open; the deleted one is new.
    const auto again = await(export_.exportItems({open, chapter}, std::nullopt, export_.availableLists()[0].id));
    EXPECT_EQ(again.createdCount, 1);
    EXPECT_EQ(again.updatedCount, 1);
    EXPECT_TRUE(bySummary(todomanList(), "Ana: Fix the grade")["completed"].toBool());
    EXPECT_TRUE(export_.completedInReminders().contains(open.id));
}

TEST_F(RemindersExportServiceTest, ReexportingIntoAnotherListMovesTheReminders) {
    auto& export_ = makeService();
    const std::vector<TodoItem> items{item("One", MarkerKind::todo, TodoStatus::open),
                                      item("Two", MarkerKind::standard, TodoStatus::unknown)};
    await(export_.exportItems(items, QString("First"), std::nullopt));
    const auto mapping = export_.exportedReminderIDs();
    const auto second = await(export_.exportItems(items, QString("Second"), std::nullopt));
    EXPECT_EQ(second.createdCount, 0);
    EXPECT_EQ(second.updatedCount, 2);
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);
    ASSERT_EQ(export_.availableLists().size(), 2);
    const auto first = export_.availableLists()[0];
    EXPECT_EQ(first.title, "First");
    EXPECT_TRUE(filesIn(platform::toStdString(first.id)).empty());
    EXPECT_EQ(filesIn(platform::toStdString(export_.availableLists()[1].id)).size(), 2u);
    for (const auto& todo : todomanList()) EXPECT_EQ(todo.toObject()["list"].toString(), "Second");
}

// The sheet suggests the same name again: the new list takes the first free "NAME n", and todoman
// still reads the folder, each reminder once.
TEST_F(RemindersExportServiceTest, ANewListNeverTakesTheNameOfAListThere) {
    auto& export_ = makeService();
    const std::vector<TodoItem> items{item("One", MarkerKind::todo, TodoStatus::open),
                                      item("Two", MarkerKind::standard, TodoStatus::unknown)};
    EXPECT_EQ(await(export_.exportItems(items, QString("Cut"), std::nullopt)).listTitle, "Cut");
    EXPECT_EQ(await(export_.exportItems(items, QString(" Cut "), std::nullopt)).listTitle, "Cut 2");
    EXPECT_EQ(await(export_.exportItems(items, QString("Cut"), std::nullopt)).listTitle, "Cut 3");
    EXPECT_EQ(await(export_.exportItems(items, QString("Cut 2"), std::nullopt)).listTitle, "Cut 2 2");
    const auto todos = todomanList();
    ASSERT_EQ(todos.size(), 2);
    for (const auto& todo : todos) EXPECT_EQ(todo.toObject()["list"].toString(), "Cut 2 2");
}

TEST_F(RemindersExportServiceTest, ADoneToDoLosesItsPriorityAndKeepsItsFirstCompletionDate) {
    auto& export_ = makeService();
    auto todo = item("Fix", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({todo}, QString("L"), std::nullopt));
    const std::string identifier = export_.exportedReminderIDs().at(todo.id);
    platform::ReminderStore reader(root());
    EXPECT_EQ(reader.calendarItemWithIdentifier(identifier).reminder->priority, 1);

    todo.status = TodoStatus::done;
    await(export_.exportItems({todo}, QString("L"), std::nullopt));
    const auto completed = reader.calendarItemWithIdentifier(identifier).reminder;
    EXPECT_EQ(completed->priority, 0);
    ASSERT_TRUE(completed->isCompleted && completed->completionDate);
    EXPECT_LE(std::chrono::abs(*completed->completionDate - std::chrono::system_clock::now()), std::chrono::minutes(5));

    // Stored dates have whole seconds: a rewrite a second later would show a changed date.
    QTest::qWait(1100);
    await(export_.exportItems({todo}, QString("L"), std::nullopt));
    EXPECT_EQ(reader.calendarItemWithIdentifier(identifier).reminder->completionDate, completed->completionDate);
}

TEST_F(RemindersExportServiceTest, AFailedExportLeavesNoTraceForTheNextOne) {
    auto& export_ = makeService();
    const auto kept = item("Kept", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({kept}, QString("Kept list"), std::nullopt));
    const auto mappingBefore = export_.exportedReminderIDs();
    const QString keptList = export_.availableLists()[0].id;

    failing->failAt = 3;  // the first export made save 1; this one fails at its second item
    auto failed = export_.exportItems(
        {item("A", MarkerKind::todo, TodoStatus::open), kept, item("B", MarkerKind::todo, TodoStatus::open)},
        QString("Doomed"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isFinished(); }, 60000));
    const auto error = testing::thrownBy<platform::ReminderStoreError>([&] { failed.result(); });
    EXPECT_STREQ(error.what(), "The disk is full.");
    EXPECT_EQ(export_.exportedReminderIDs(), mappingBefore);
    EXPECT_EQ(storedMapping(), mappingBefore);

    const auto next =
        await(export_.exportItems({item("C", MarkerKind::todo, TodoStatus::open)}, std::nullopt, keptList));
    EXPECT_EQ(next.createdCount, 1);
    ASSERT_EQ(export_.availableLists().size(), 1) << "the failed export's list was published";
    EXPECT_EQ(filesIn(platform::toStdString(keptList)).size(), 2u);
    EXPECT_EQ(todomanList().size(), 2);
}

TEST_F(RemindersExportServiceTest, ACommitCutShortAtAnyFileLeavesEveryWrittenReminderMapped) {
    const auto a = item("A", MarkerKind::todo, TodoStatus::open);
    const auto b = item("B", MarkerKind::todo, TodoStatus::open);
    const auto c = item("C", MarkerKind::todo, TodoStatus::done);
    // The failing commit writes the new list's title, then A (moved there), B (its old file deleted
    // in Reminders) and C (never exported).
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("failing at file " + std::to_string(n));
        fs::remove_all(root());
        fs::remove(platform::toPath(mappingPath()));
        auto& export_ = makeService();
        await(export_.exportItems({a, b}, QString("First"), std::nullopt));
        fs::remove(root() / platform::toStdString(export_.availableLists()[0].id) /
                   (export_.exportedReminderIDs().at(b.id) + ".ics"));
        failing->failWriteAt = failing->writes + n;
        failing->beforeFailedWrite = [&] {
            expectAgreement(reminderFiles(), ReminderMappingFile::load(mappingPath()));
        };
        auto failed = export_.exportItems({a, b, c}, QString("Second"), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isFinished(); }, 60000));
        EXPECT_STREQ(testing::thrownBy<platform::ReminderStoreError>([&] { failed.result(); }).what(),
                     "The disk is full.");
        EXPECT_EQ(storedMapping(), export_.exportedReminderIDs());
        expectAgreement(reminderFiles(), export_.exportedReminderIDs());
        for (const auto& entry : fs::directory_iterator(root())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.front() != '.' || name == ".QuilloToDo.lock") << "left behind: " << entry.path();
        }

        const auto next = await(export_.exportItems({a, b, c}, QString("Third"), std::nullopt));
        EXPECT_EQ(next.createdCount, n == 4 ? 1 : 2);
        EXPECT_EQ(reminderFiles().size(), 3u);
        expectAgreement(reminderFiles(), export_.exportedReminderIDs());
        const auto todos = todomanList();
        EXPECT_EQ(todos.size(), 3);
        for (const auto& summary : {"A", "B", "C"}) EXPECT_EQ(bySummary(todos, summary)["list"].toString(), "Third");
    }
}

TEST_F(RemindersExportServiceTest, ExportsAndRefreshesAskedForTogetherEachSeeWhatTheOneBeforeLeft) {
    auto& export_ = makeService();
    const auto a = item("A", MarkerKind::todo, TodoStatus::open);
    const auto b = item("B", MarkerKind::todo, TodoStatus::open);
    auto first = export_.exportItems({a, b}, QString("One"), std::nullopt);
    auto second = export_.exportItems({a, b}, QString("Two"), std::nullopt);
    EXPECT_EQ(await(first).createdCount, 2);
    EXPECT_EQ(await(second).updatedCount, 2);
    EXPECT_EQ(todomanList().size(), 2);

    // B deleted in Reminders: the export makes it anew, and the refresh asked for after it keeps that.
    fs::remove(root() / platform::toStdString(export_.availableLists()[1].id) /
               (export_.exportedReminderIDs().at(b.id) + ".ics"));
    auto again = export_.exportItems({a, b}, std::nullopt, export_.availableLists()[1].id);
    auto refresh = export_.refreshCompletionState();
    EXPECT_EQ(await(again).createdCount, 1);
    await(refresh);
    EXPECT_EQ(export_.exportedReminderIDs().size(), 2u);
    EXPECT_EQ(storedMapping(), export_.exportedReminderIDs());
    expectAgreement(reminderFiles(), export_.exportedReminderIDs());
    EXPECT_EQ(await(export_.exportItems({a, b}, std::nullopt, export_.availableLists()[1].id)).updatedCount, 2);
    EXPECT_EQ(todomanList().size(), 2);
}

TEST_F(RemindersExportServiceTest, RefreshesAskedForWhileOneRunsRunOnceMore) {
    auto& export_ = makeService();
    const auto done = item("Done", MarkerKind::todo, TodoStatus::done);
    await(export_.exportItems({done, item("Open", MarkerKind::todo, TodoStatus::open)}, QString("L"), std::nullopt));
    failing->lookups = 0;
    // The first refresh's lookup waits until every refresh was asked for: else a busy machine may
    // finish it between two asks.
    std::promise<void> asked;
    failing->beforeLookup = [askedAll = asked.get_future().share()] { askedAll.wait(); };
    std::vector<QFuture<void>> refreshes;
    for (int i = 0; i < 10; ++i) refreshes.push_back(export_.refreshCompletionState());
    asked.set_value();
    for (auto& refresh : refreshes) await(refresh);
    EXPECT_EQ(failing->lookups, 2);
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{done.id});
}

// Out of file descriptors, no list folder can be listed: that says nothing about the reminders in
// them, so the refresh drops no entry and the export makes none of them again.
TEST_F(RemindersExportServiceTest, ListsThatCannotBeListedLoseNoEntryAndNothingIsMadeTwice) {
    auto& export_ = makeService();
    const std::vector<TodoItem> items{item("A", MarkerKind::todo, TodoStatus::open),
                                      item("B", MarkerKind::todo, TodoStatus::done),
                                      item("C", MarkerKind::todo, TodoStatus::open)};
    await(export_.exportItems(items, QString("L"), std::nullopt));
    const auto mapping = export_.exportedReminderIDs();
    const QString list = export_.availableLists()[0].id;

    std::vector<std::string> logged;
    const platform::systemlog::Capture capture([&](std::string_view line) { logged.emplace_back(line); });
    failing->lookupsRunOutOfDescriptors = true;
    await(export_.refreshCompletionState());
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);
    EXPECT_EQ(storedMapping(), mapping);
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{items[1].id}) << "the last mark known stays";
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0],
              "[RemindersExport] 3 exported reminders could not be read and keep their entries: Could not list " +
                  root().string() + ": Too many open files");
    await(export_.refreshCompletionState());
    EXPECT_EQ(logged.size(), 1u) << "the same reason is logged once";

    const auto untouched = await(export_.exportItems(items, std::nullopt, list));
    EXPECT_EQ(untouched.createdCount + untouched.updatedCount, 0);
    EXPECT_EQ(untouched.untouchedCount, 3);
    EXPECT_EQ(untouched.untouchedReason,
              QString::fromStdString("Could not list " + root().string() + ": Too many open files"));
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);
    EXPECT_EQ(reminderFiles().size(), 3u);

    failing->lookupsRunOutOfDescriptors = false;
    EXPECT_EQ(await(export_.exportItems(items, std::nullopt, list)).updatedCount, 3);
    EXPECT_EQ(todomanList().size(), 3);
}

// The commit runs out of descriptors after C's new file landed, and so does the look at what
// landed: C keeps its entry, and the next export updates C instead of making it twice.
TEST_F(RemindersExportServiceTest, ACommitOutOfDescriptorsKeepsTheEntriesOfWhatMayHaveLanded) {
    auto& export_ = makeService();
    const auto a = item("A", MarkerKind::todo, TodoStatus::open);
    const auto b = item("B", MarkerKind::todo, TodoStatus::open);
    const auto c = item("C", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({a, b}, QString("First"), std::nullopt));
    // The new list's title, C, then A.
    failing->runOutOfDescriptorsAtWrite = failing->writes + 3;
    failing->descriptorsBackAfterLookup = true;
    auto failed = export_.exportItems({c, a, b}, QString("Second"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isFinished(); }, 60000));
    failing->exhausted.reset();
    EXPECT_THROW(failed.waitForFinished(), platform::ReminderStoreError);
    EXPECT_TRUE(export_.exportedReminderIDs().contains(c.id));

    const auto next = await(export_.exportItems({c, a, b}, QString("Third"), std::nullopt));
    EXPECT_EQ(next.createdCount, 0);
    EXPECT_EQ(reminderFiles().size(), 3u);
    expectAgreement(reminderFiles(), export_.exportedReminderIDs());
    EXPECT_EQ(todomanList().size(), 3);
}

// A refresh whose work throws ends, and so does the one asked for meanwhile; the next one runs.
TEST_F(RemindersExportServiceTest, ARefreshWhoseWorkFailsStillEnds) {
    auto& export_ = makeService();
    const auto done = item("Done", MarkerKind::todo, TodoStatus::done);
    await(export_.exportItems({done}, QString("L"), std::nullopt));
    std::vector<std::string> logged;
    const platform::systemlog::Capture capture([&](std::string_view line) { logged.emplace_back(line); });
    failing->beforeLookup = [] { throw std::runtime_error("out of memory"); };
    auto first = export_.refreshCompletionState();
    auto joined = export_.refreshCompletionState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished() && joined.isFinished(); }, 10000));
    EXPECT_THROW(first.waitForFinished(), std::runtime_error);
    EXPECT_THROW(joined.waitForFinished(), std::runtime_error);
    EXPECT_EQ(logged,
              std::vector<std::string>{"[RemindersExport] The completion state could not be refreshed: out of memory"});
    failing->beforeLookup = nullptr;
    failing->lookups = 0;
    await(export_.refreshCompletionState());
    EXPECT_EQ(failing->lookups, 1);
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{done.id});
}

TEST_F(RemindersExportServiceTest, ReexportKeepsWhatOtherClientsSet) {
    auto& export_ = makeService();
    auto grade = item("Grade", MarkerKind::todo, TodoStatus::open);
    const auto mix = item("Mix", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({grade, mix}, QString("L"), std::nullopt));
    const QString gradeID = QString::number(bySummary(todomanList(), "Grade")["id"].toInt());
    todoman({"edit", gradeID, "--due", "2031-03-04", "--location", "Suite 4"});
    todoman({"done", gradeID});
    // A phone marked Mix as in progress.
    const auto mixFile = root() / platform::toStdString(export_.availableLists()[0].id) /
                         (export_.exportedReminderIDs().at(mix.id) + ".ics");
    std::string text = [&] {
        std::ifstream stream(mixFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }();
    const auto status = text.find("STATUS:NEEDS-ACTION");
    ASSERT_NE(status, std::string::npos) << text;
    text.replace(status, std::strlen("STATUS:NEEDS-ACTION"), "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40");
    std::ofstream(mixFile, std::ios::binary | std::ios::trunc) << text;
    const auto edited = bySummary(todomanList(), "Grade");

    grade.text = "Grade again";
    await(export_.exportItems({grade, mix}, std::nullopt, export_.availableLists()[0].id));
    const auto todos = todomanList();
    const auto regraded = bySummary(todos, "Grade again");
    EXPECT_EQ(regraded["due"], edited["due"]);
    EXPECT_EQ(regraded["location"].toString(), "Suite 4");
    EXPECT_TRUE(regraded["completed"].toBool());
    EXPECT_EQ(regraded["completed_at"], edited["completed_at"]);
    EXPECT_EQ(regraded["priority"].toInt(), 1);
    const auto inProgress = bySummary(todos, "Mix");
    EXPECT_EQ(inProgress["percent"].toInt(), 40);
    EXPECT_FALSE(inProgress["completed"].toBool());
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{grade.id});
}

// Another client's edit that lands while the export writes, after the reminder was read and before
// its file is replaced (todoman completes it, a phone adds a property), is kept: the file is read
// again and the export applied to it. A file that changes again at every try fails the export.
TEST_F(RemindersExportServiceTest, AnEditLandingDuringTheExportIsKept) {
    auto& export_ = makeService();
    auto grade = item("Grade", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({grade}, QString("L"), std::nullopt));
    const QString list = export_.availableLists()[0].id;
    const fs::path file = root() / platform::toStdString(list) / (export_.exportedReminderIDs().at(grade.id) + ".ics");
    const QString id = QString::number(bySummary(todomanList(), "Grade")["id"].toInt());
    const auto text = [&] {
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    };
    const auto addProperty = [&](const std::string& line) {
        std::string edited = text();
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << edited.insert(edited.find("END:VTODO"), line + "\r\n");
    };
    int writes = 0;
    failing->beforeWrite = [&](const fs::path& target) {
        if (target != file || ++writes > 1) return;
        todoman({"done", id});
        addProperty("X-PHONE-FLAG:starred");
    };
    grade.text = "Grade again";
    EXPECT_EQ(await(export_.exportItems({grade}, std::nullopt, list)).updatedCount, 1);
    EXPECT_TRUE(bySummary(todomanList(), "Grade again")["completed"].toBool());
    EXPECT_NE(text().find("X-PHONE-FLAG:starred"), std::string::npos);

    failing->beforeWrite = [&](const fs::path& target) {
        if (target == file) addProperty("X-TICK:" + std::to_string(++writes));
    };
    auto endless = export_.exportItems({grade}, std::nullopt, list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endless.isFinished(); }, 60000));
    EXPECT_EQ(testing::thrownBy<platform::ReminderStoreError>([&] { endless.waitForFinished(); }).what(),
              "Could not write " + file.string() + ": another program changed it again each time it was read.");
    EXPECT_NE(text().find("X-TICK:" + std::to_string(writes)), std::string::npos) << "the last edit was lost";
}

// An export waits while another copy's export holds the folder; a service that goes away meanwhile
// (the application quits) stops waiting instead of hanging until that one ends.
TEST_F(RemindersExportServiceTest, AServiceGoingAwayStopsWaitingForAnotherCopysExport) {
    auto& export_ = makeService();
    ASSERT_TRUE(await(export_.requestAccess()));
    const platform::ReminderStoreLock otherCopy(root(), [] { return true; });
    auto waiting = export_.exportItems({item("A", MarkerKind::todo, TodoStatus::open)}, QString("L"), std::nullopt);
    service.reset();
    EXPECT_TRUE(reminderFiles().empty());
    EXPECT_FALSE(fs::exists(platform::toPath(mappingPath())));
}

TEST_F(RemindersExportServiceTest, RefusalsAndListTitles) {
    auto& export_ = makeService();
    auto empty = export_.exportItems({}, QString("x"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty.isFinished(); }, 60000));
    EXPECT_EQ(testing::thrownBy<ExportError>([&] { empty.result(); }).kind(), ExportError::Kind::nothingToExport);
    EXPECT_FALSE(fs::exists(root())) << "access was requested for nothing";

    auto unknown = export_.exportItems({item("x", MarkerKind::todo, TodoStatus::open)}, QString("t"), QString("nope"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unknown.isFinished(); }, 60000));
    EXPECT_EQ(testing::thrownBy<ExportError>([&] { unknown.result(); }).kind(), ExportError::Kind::listNotFound);
    EXPECT_EQ(export_.authorizationStatus(), platform::ReminderAuthorizationStatus::fullAccess);

    const auto blank =
        await(export_.exportItems({item("x", MarkerKind::todo, TodoStatus::open)}, QString(" \t\n"), std::nullopt));
    EXPECT_EQ(blank.listTitle, "QuilloToDo");
    ASSERT_EQ(export_.availableLists().size(), 1) << "the lists are reloaded before the export ends";
    const auto existing = await(export_.exportItems({item("y", MarkerKind::todo, TodoStatus::open)}, QString("ignored"),
                                                    export_.availableLists()[0].id));
    EXPECT_EQ(existing.listTitle, "QuilloToDo");
    EXPECT_EQ(export_.availableLists().size(), 1);
}

// A mapping still in the settings moves to its own file at the first start that finds it, under the
// entries the file has; only then does it leave the settings. Both files are read back by another
// process. Without access, a refresh empties the marks but keeps the mapping.
TEST_F(RemindersExportServiceTest, AMappingKeptInTheSettingsMovesToItsOwnFileOnce) {
    const auto settingsOnly = platform::UUID::random(), both = platform::UUID::random(),
               fileOnly = platform::UUID::random();
    const auto text = [](const platform::UUID& id) { return platform::toQString(std::string_view(id.uuidString())); };
    defaults.setValue(
        ReminderMappingFile::kSettingsKey,
        QVariantMap{{text(settingsOnly).toLower(), "R1"}, {text(both), "R2-settings"}, {"not-a-uuid", "R"}});
    defaults.setValue("windowGlassDarkness", 0.5);
    defaults.sync();
    ReminderMappingFile::save(mappingPath(), {{both, "R2"}, {fileOnly, "R3"}});

    auto& export_ = makeService();
    const ReminderMapping moved{{settingsOnly, "R1"}, {both, "R2"}, {fileOnly, "R3"}};
    ASSERT_TRUE(QTest::qWaitFor([&] { return export_.exportedReminderIDs() == moved; }, 10000));
    EXPECT_EQ(storedMapping(), moved);
    const QByteArray settings = readByAnotherProcess(defaults.fileName());
    EXPECT_FALSE(settings.contains("RemindersExport")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("windowGlassDarkness=0.5")) << settings.toStdString();

    await(export_.refreshCompletionState());
    EXPECT_TRUE(export_.completedInReminders().empty());
    EXPECT_EQ(export_.exportedReminderIDs(), moved);

    // A value there that is no dictionary of texts adds nothing, and goes.
    defaults.setValue(ReminderMappingFile::kSettingsKey, QVariantMap{{text(settingsOnly), 7}});
    defaults.sync();
    auto& again = makeService();
    await(again.refreshCompletionState());
    EXPECT_EQ(again.exportedReminderIDs(), moved);
    EXPECT_FALSE(readByAnotherProcess(defaults.fileName()).contains("RemindersExport"));
}

// A mapping file that cannot be read is never taken for an empty one: exports stop before anything is
// written, the file and the settings' copy stay as they are, and the next export tries again.
TEST_F(RemindersExportServiceTest, AMappingFileThatCannotBeReadStopsEveryExportUntilItCanBe) {
    fs::create_directories(platform::toPath(mappingPath()).parent_path());
    std::ofstream(platform::toPath(mappingPath())) << "{\"not\": ";
    defaults.setValue(ReminderMappingFile::kSettingsKey, QVariantMap{{"8C2A5B7E-0E43-4C1A-9B4E-3B8E1B0C7D11", "R"}});
    defaults.sync();
    auto& export_ = makeService();
    const auto todo = item("A", MarkerKind::todo, TodoStatus::open);
    auto refused = export_.exportItems({todo}, QString("L"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.isFinished(); }, 60000));
    const auto error = testing::thrownBy<ReminderMappingError>([&] { refused.waitForFinished(); });
    EXPECT_TRUE(QString(error.what()).startsWith("The record of exported reminders " + mappingPath() + " is damaged ("))
        << error.what();
    EXPECT_EQ(readByAnotherProcess(mappingPath()), "{\"not\": ");
    EXPECT_TRUE(readByAnotherProcess(defaults.fileName()).contains("RemindersExport"));
    EXPECT_TRUE(reminderFiles().empty());
    EXPECT_TRUE(export_.availableLists().isEmpty());

    fs::remove(platform::toPath(mappingPath()));  // the user moved it away
    EXPECT_EQ(await(export_.exportItems({todo}, QString("L"), std::nullopt)).createdCount, 1);
    // The settings' entry was moved, and then dropped by the refresh: its reminder does not exist.
    EXPECT_EQ(storedMapping(), export_.exportedReminderIDs());
    EXPECT_EQ(storedMapping().size(), 1u);
    EXPECT_FALSE(readByAnotherProcess(defaults.fileName()).contains("RemindersExport"));
    EXPECT_EQ(todomanList().size(), 1);
}

// A save that fails (the data folder would lie inside a file; no descriptor left) ends the export
// with an error naming the file before any reminder is written, and the saved mapping is unchanged.
TEST_F(RemindersExportServiceTest, AMappingThatCannotBeSavedStopsTheExportBeforeAnyFileIsWritten) {
    std::ofstream(directory.path() / "data") << "a file where the data folder should be";
    auto& export_ = makeService();
    auto refused = export_.exportItems({item("A", MarkerKind::todo, TodoStatus::open)}, QString("L"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.isFinished(); }, 60000));
    EXPECT_STREQ(testing::thrownBy<ReminderMappingError>([&] { refused.waitForFinished(); }).what(),
                 ("Could not save the record of exported reminders: Could not create the folder " +
                  (directory.path() / "data").string() + ": Not a directory.")
                     .c_str());
    EXPECT_TRUE(reminderFiles().empty());
    EXPECT_TRUE(std::none_of(fs::directory_iterator(root()), fs::directory_iterator(), [](const auto& entry) {
        return entry.is_directory();
    })) << "a list was made";

    fs::remove(directory.path() / "data");
    const auto first = item("First", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({first}, QString("L"), std::nullopt));
    const auto saved = storedMapping();
    failing->beforeLookup = [this] { failing->exhausted.emplace(); };
    auto failed = export_.exportItems({item("B", MarkerKind::todo, TodoStatus::open)}, std::nullopt,
                                      export_.availableLists()[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isFinished(); }, 60000));
    failing->exhausted.reset();
    failing->beforeLookup = nullptr;
    EXPECT_TRUE(QString(testing::thrownBy<ReminderMappingError>([&] { failed.waitForFinished(); }).what())
                    .endsWith(": Too many open files."));
    EXPECT_EQ(storedMapping(), saved);
    EXPECT_EQ(export_.exportedReminderIDs(), saved);
    EXPECT_EQ(reminderFiles().size(), 1u);
    EXPECT_EQ(await(export_.exportItems({first}, std::nullopt, export_.availableLists()[0].id)).updatedCount, 1);
    EXPECT_EQ(todomanList().size(), 1);
}

TEST(ReminderTexts, TitlesNotesAndSuggestedListNames) {
    auto marker = item("Trim", MarkerKind::standard, TodoStatus::unknown);
    EXPECT_EQ(RemindersExportService::reminderTitle(marker), "Trim");
    marker.assigneeName = "";
    EXPECT_EQ(RemindersExportService::reminderTitle(marker), "Trim");
    marker.assigneeName = "Bo";
    EXPECT_EQ(RemindersExportService::reminderTitle(marker), "Bo: Trim");
    EXPECT_EQ(RemindersExportService::reminderNotes(marker).count('\n'), 1);
    marker.roleName = "Dialogue";
    marker.chapterNote = "note";
    EXPECT_EQ(
        RemindersExportService::reminderNotes(marker).split('\n'),
        (QStringList{"Feature › " + platform::toQString(std::string_view(marker.eventName)) + " › Reel 1 @ 00:00:01:00",
                     "Role: Dialogue", "note", "From QuilloToDo (Standard)"}));

    auto other = item("x", MarkerKind::todo, TodoStatus::open);
    EXPECT_EQ(RemindersExportService::suggestedListTitle({marker, other}), "Reel 1 – To-Dos");
    other.timelineName = "Reel 2";
    EXPECT_EQ(RemindersExportService::suggestedListTitle({marker, other}), "Feature – To-Dos");
    other.libraryName = "Trailer";
    EXPECT_TRUE(RemindersExportService::suggestedListTitle({marker, other}).startsWith("QuilloToDo – "));
    EXPECT_TRUE(RemindersExportService::suggestedListTitle({}).startsWith("QuilloToDo – "));
}

// Files another client wrote as todoman reads them: one with a byte-order mark, one a VTODO with no
// VCALENDAR around it. Each export edits them where they stand, so what libical would split or drop
// (CATEGORIES as one line, parameters of RRULE and X- properties) stays, and todoman still lists them.
TEST_F(RemindersExportServiceTest, FilesWithAByteOrderMarkOrABareVTodoAreEditedWhereTheyStand) {
    auto& export_ = makeService();
    const std::vector<TodoItem> items{item("Marked", MarkerKind::todo, TodoStatus::open),
                                      item("Bare", MarkerKind::todo, TodoStatus::open)};
    await(export_.exportItems(items, QString("L"), std::nullopt));
    const QString list = export_.availableLists()[0].id;
    const auto fileOf = [&](const TodoItem& todo) {
        return root() / platform::toStdString(list) / (export_.exportedReminderIDs().at(todo.id) + ".ics");
    };
    const std::string kept =
        "RRULE;X-SOURCE=server:FREQ=WEEKLY;COUNT=3\r\nX-EDIT;X-BIN=A001:Colour\r\n"
        "CATEGORIES:Colour,Edit\r\n";
    const auto todoText = [&](const TodoItem& todo) {
        return "BEGIN:VTODO\r\nUID:" + export_.exportedReminderIDs().at(todo.id) + "\r\nSUMMARY:Old\r\n" + kept +
               "END:VTODO\r\n";
    };
    std::ofstream(fileOf(items[0]), std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF"
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
        << todoText(items[0]) << "END:VCALENDAR\r\n";
    std::ofstream(fileOf(items[1]), std::ios::binary | std::ios::trunc) << todoText(items[1]);

    const auto again = await(export_.exportItems(items, std::nullopt, list));
    EXPECT_EQ(again.updatedCount, 2);
    EXPECT_EQ(again.createdCount, 0);
    const std::string marked = readFile(fileOf(items[0]));
    EXPECT_TRUE(
        marked.starts_with("\xEF\xBB\xBF"
                           "BEGIN:VCALENDAR\r\n"))
        << marked;
    const std::string bare = readFile(fileOf(items[1]));
    EXPECT_TRUE(bare.starts_with("BEGIN:VTODO\r\n")) << bare;
    for (const std::string& text : {marked, bare}) {
        EXPECT_NE(text.find(kept), std::string::npos) << text;
        EXPECT_NE(text.find("SUMMARY:"), std::string::npos) << text;
        EXPECT_EQ(text.find("SUMMARY:Old"), std::string::npos) << text;
    }
    // todoman reads no file that begins with a byte-order mark; the bare one it reads, as before.
    const auto todos = todomanList();
    EXPECT_EQ(todos.size(), 1);
    EXPECT_EQ(bySummary(todos, RemindersExportService::reminderTitle(items[1]))["list"].toString(), "L");
    EXPECT_EQ(ReminderMappingFile::load(mappingPath()), export_.exportedReminderIDs());
}

// The refresh at launch finds another copy holding the folder and waits for it; the export asked for
// meanwhile waits within the same bound, from when it was asked, not once more after the refresh.
TEST_F(RemindersExportServiceTest, AnExportWaitsForAnotherCopyOnceFromWhenItWasAsked) {
    auto& export_ = makeService();
    ASSERT_TRUE(await(export_.requestAccess()));
    QProcess otherCopy;
    otherCopy.start("python3", {"-c",
                                "import fcntl, sys\n"
                                "f = open(sys.argv[1], 'a')\n"
                                "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                "print('locked', flush=True)\n"
                                "sys.stdin.readline()\n",
                                platform::toQString(root() / ".QuilloToDo.lock")});
    ASSERT_TRUE(otherCopy.waitForReadyRead(10'000));
    const auto waitingForLock = [&] {
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ignored;
            if (fs::read_symlink(fd.path(), ignored) == root() / ".QuilloToDo.lock") return true;
        }
        return false;
    };
    export_.setLockWait(std::chrono::seconds(3));
    auto refresh = export_.refreshCompletionState();
    ASSERT_TRUE(QTest::qWaitFor(waitingForLock, 10'000));
    export_.setLockWait(std::chrono::seconds(1));
    auto exported = export_.exportItems({item("A", MarkerKind::todo, TodoStatus::open)}, QString("L"), std::nullopt);
    // Were the export's wait to start when its turn came, it would last this long.
    export_.setLockWait(std::chrono::minutes(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.isFinished(); }, 30'000));
    EXPECT_TRUE(refresh.isFinished());
    EXPECT_EQ(testing::thrownBy<platform::ReminderStoreError>([&] { exported.waitForFinished(); }).what(),
              "Another copy of QuilloToDo is exporting to the reminders folder " + root().string() +
                  ". Try again once it has finished.");
    otherCopy.write("\n");
    otherCopy.closeWriteChannel();
    EXPECT_TRUE(otherCopy.waitForFinished(10'000));
}

}  // namespace
}  // namespace quillo
