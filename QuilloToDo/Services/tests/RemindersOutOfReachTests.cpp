// Reminders this program cannot read or understand: a list folder or a file that is a link to a disk
// not mounted now, a file too large to read, one that cannot be parsed. None is known to be gone and
// none is rewritten from what was understood of it.
#include "QuilloToDo/Services/RemindersExportService.h"
#include "QuilloToDo/Services/tests/RemindersExportFixture.h"

#include "Platform/QtBridge/QtText.h"
#include "Platform/Reminders/ReminderStoreError.h"
#include "testing/SmallFileSystem.h"
#include "testing/Thrown.h"
#include "testing/ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace quillo {
namespace {

// The list folder of "Cut" and the file of C live on a disk, linked from where they were; the disk
// is then unmounted (moved away: the links lead nowhere) and mounted again.
TEST_F(RemindersExportServiceTest, RemindersOnADiskNotMountedNowKeepTheirEntriesAndAreNotMadeTwice) {
    auto& export_ = makeService();
    const std::vector<TodoItem> items{item("A", MarkerKind::todo, TodoStatus::open),
                                      item("B", MarkerKind::todo, TodoStatus::done)};
    const auto c = item("C", MarkerKind::todo, TodoStatus::done);
    await(export_.exportItems(items, QString("Cut"), std::nullopt));
    const auto cut = platform::toStdString(export_.availableLists()[0].id);
    await(export_.exportItems({c}, QString("Other"), std::nullopt));
    const auto other = platform::toStdString(export_.availableLists()[1].id);
    const auto mapping = export_.exportedReminderIDs();
    ASSERT_EQ(mapping.size(), 3u);
    const fs::path disk = directory.path() / "disk";
    fs::create_directories(disk);
    fs::rename(root() / cut, disk / cut);
    fs::create_symlink(disk / cut, root() / cut);
    const std::string cFile = mapping.at(c.id) + ".ics";
    fs::rename(root() / other / cFile, disk / cFile);
    fs::create_symlink(disk / cFile, root() / other / cFile);
    await(export_.refreshCompletionState());
    ASSERT_EQ(export_.completedInReminders(), (ReminderIDSet{items[1].id, c.id}));

    const fs::path unmounted = directory.path() / "unmounted";
    fs::rename(disk, unmounted);
    await(export_.refreshCompletionState());
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);
    EXPECT_EQ(storedMapping(), mapping);
    EXPECT_EQ(export_.completedInReminders(), (ReminderIDSet{items[1].id, c.id})) << "the last marks known stay";

    const auto untouched =
        await(export_.exportItems({items[0], items[1], c}, std::nullopt, QString::fromStdString(other)));
    EXPECT_EQ(untouched.createdCount + untouched.updatedCount, 0);
    EXPECT_EQ(untouched.untouchedCount, 3);
    const std::string unreachable = "Could not list " + (root() / cut).string() + " (a link to " +
                                    (disk / cut).string() + "): No such file or directory";
    EXPECT_EQ(untouched.untouchedReason.toStdString(), unreachable);
    await(export_.reloadLists());
    ASSERT_EQ(export_.availableLists().size(), 1u) << "the lists within reach can still be chosen";
    EXPECT_EQ(export_.availableLists()[0].title, "Other");
    // A list of that name may be on the disk: a second one would make todoman refuse the folder.
    auto sameName = export_.exportItems({item("D", MarkerKind::todo, TodoStatus::open)}, QString("Cut"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sameName.isFinished(); }, 60000));
    EXPECT_EQ(testing::thrownBy<platform::ReminderStoreError>([&] { sameName.waitForFinished(); }).what(), unreachable);
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);

    // Only C's own file is out of reach now.
    fs::rename(unmounted, disk);
    fs::rename(disk / cFile, unmounted);
    const auto onlyC = await(export_.exportItems({c}, std::nullopt, QString::fromStdString(other)));
    EXPECT_EQ(onlyC.untouchedCount, 1);
    EXPECT_EQ(onlyC.untouchedReason.toStdString(), "Could not read " + (root() / other / cFile).string() +
                                                       " (a link to " + (disk / cFile).string() +
                                                       "): No such file or directory");
    fs::rename(unmounted, disk / cFile);

    await(export_.refreshCompletionState());
    EXPECT_EQ(export_.exportedReminderIDs(), mapping);
    const auto todos = todomanList();
    EXPECT_EQ(todos.size(), 3);
    std::set<QString> lists;
    for (const auto& todo : todos) lists.insert(todo.toObject()["list"].toString());
    EXPECT_EQ(lists, (std::set<QString>{"Cut", "Other"}));
    EXPECT_TRUE(bySummary(todos, "B")["completed"].toBool());
    EXPECT_TRUE(bySummary(todos, "C")["completed"].toBool());
}

// A 17 MB attachment inline, ticked done in todoman; and a file cut short by another client.
TEST_F(RemindersExportServiceTest, AReminderTooLargeOrDamagedIsLeftAsItStandsAndStaysCompleted) {
    auto& export_ = makeService();
    const auto huge = item("Huge", MarkerKind::todo, TodoStatus::open);
    const auto garbled = item("Garbled", MarkerKind::todo, TodoStatus::open);
    const auto deleted = item("Deleted", MarkerKind::todo, TodoStatus::open);
    await(export_.exportItems({huge, garbled, deleted}, QString("L"), std::nullopt));
    const QString list = export_.availableLists()[0].id;
    const auto fileOf = [&](const TodoItem& todo) {
        return root() / platform::toStdString(list) / (export_.exportedReminderIDs().at(todo.id) + ".ics");
    };
    std::string text = readFile(fileOf(huge));
    std::string attachment = "ATTACH;ENCODING=BASE64;VALUE=BINARY;FMTTYPE=application/octet-stream:";
    attachment.append(std::size_t{17} * 1000 * 1000, 'Q');
    std::string folded = attachment.substr(0, 75);
    for (std::size_t at = 75; at < attachment.size(); at += 74) folded += "\r\n " + attachment.substr(at, 74);
    text.insert(text.find("END:VTODO"), folded + "\r\n");
    std::ofstream(fileOf(huge), std::ios::binary | std::ios::trunc) << text;
    todoman({"done", QString::number(bySummary(todomanList(), "Huge")["id"].toInt())});
    const std::string ticked = readFile(fileOf(huge));
    ASSERT_GT(ticked.size(), std::size_t{17} * 1000 * 1000);
    std::ofstream(fileOf(garbled), std::ios::binary | std::ios::trunc) << "BEGIN:VCALENDAR\r\nBEGIN:VTO";
    fs::remove(fileOf(deleted));

    await(export_.refreshCompletionState());
    EXPECT_TRUE(export_.exportedReminderIDs().contains(huge.id));
    EXPECT_TRUE(export_.exportedReminderIDs().contains(garbled.id));
    EXPECT_FALSE(export_.exportedReminderIDs().contains(deleted.id));

    const auto again = await(export_.exportItems({huge, garbled, deleted}, std::nullopt, list));
    EXPECT_EQ(again.updatedCount, 0);
    EXPECT_EQ(again.createdCount, 1);
    EXPECT_EQ(again.untouchedCount, 2);
    EXPECT_EQ(again.untouchedReason.toStdString(),
              "Could not read " + fileOf(huge).string() + ": it is larger than 16 MiB");
    EXPECT_TRUE(readFile(fileOf(huge)) == ticked) << "the ticked reminder was rewritten";
    EXPECT_EQ(readFile(fileOf(garbled)), "BEGIN:VCALENDAR\r\nBEGIN:VTO");
    const auto todos = todomanList();
    EXPECT_EQ(todos.size(), 2) << "todoman skips the damaged file";
    EXPECT_TRUE(bySummary(todos, "Huge")["completed"].toBool());
    bySummary(todos, "Deleted");
}

// The reminders folder is where a share is mounted (a tmpfs, bound there); unmounted, an empty folder
// that can be written is left. Then, and while a list's folder is missing, no reminder is gone, no
// list is made, and the export says why.
TEST_F(RemindersExportServiceTest, RemindersOnAShareNotMountedNowOrInAMissingListAreNotForgotten) {
    testing::SmallFileSystem share(testing::SmallFileSystem::Kind::tmpfs, 4 << 20);
    if (!share.isMounted()) GTEST_SKIP() << share.error();
    fs::create_directories(root());
    const auto mount = [&] {
        return testing::runCommand("mount --bind " + testing::shellQuoted(share.path()) + " " +
                                   testing::shellQuoted(root()))
                   .status == 0;
    };
    const auto unmount = [&] { return testing::runCommand("umount " + testing::shellQuoted(root())).status == 0; };
    ASSERT_TRUE(mount());
    struct Unmount {
        std::function<bool()> unmount;
        ~Unmount() { unmount(); }
    } unmountAtEnd{unmount};

    auto& export_ = makeService();
    const std::vector<TodoItem> items{item("A", MarkerKind::todo, TodoStatus::open),
                                      item("B", MarkerKind::todo, TodoStatus::done)};
    await(export_.exportItems(items, QString("Cut"), std::nullopt));
    const auto mapping = export_.exportedReminderIDs();
    const QString cut = export_.availableLists()[0].id;

    ASSERT_TRUE(unmount());
    ASSERT_TRUE(fs::is_empty(root()));
    await(export_.refreshCompletionState());
    EXPECT_EQ(storedMapping(), mapping);
    EXPECT_EQ(export_.completedInReminders(), ReminderIDSet{items[1].id});
    auto again = export_.exportItems(items, QString("Cut"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isFinished(); }, 60000));
    const std::string missing = "Could not find the list " + (root() / platform::toStdString(cut)).string() +
                                ": its folder is missing; is the disk it is on mounted?";
    EXPECT_EQ(testing::thrownBy<platform::ReminderStoreError>([&] { again.waitForFinished(); }).what(), missing);
    std::size_t made = 0;
    for (const auto& entry : fs::directory_iterator(root())) made += entry.path().filename() != ".QuilloToDo.lock";
    EXPECT_EQ(made, 0u) << "something was made under the mount point";

    ASSERT_TRUE(mount());
    fs::rename(root() / platform::toStdString(cut), root() / ".away");
    await(export_.refreshCompletionState());
    EXPECT_EQ(storedMapping(), mapping);
    fs::rename(root() / ".away", root() / platform::toStdString(cut));
    const auto updated = await(export_.exportItems(items, std::nullopt, cut));
    EXPECT_EQ(updated.updatedCount, 2);
    EXPECT_EQ(updated.createdCount, 0);
    EXPECT_EQ(todomanList().size(), 2);
}

}  // namespace
}  // namespace quillo
