#include "Platform/Reminders/ReminderStore.h"
#include "Platform/Reminders/ReminderStoreError.h"

#include "testing/TemporaryDirectory.h"
#include "testing/Thrown.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// What `work` returns, run in a child process that permission bits stop: as root (which passes them)
// it first becomes nobody. This test program runs no other thread, so the child may do anything.
std::string unprivileged(const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        std::string result;
        try {
            result = work();
        } catch (const std::exception& error) {
            result = std::string("threw: ") + error.what();
        }
        for (std::size_t written = 0; written < result.size();) {
            const ssize_t n = ::write(channel[1], result.data() + written, result.size() - written);
            if (n <= 0) ::_exit(4);
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char chunk[4096];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

// One line per lookup: "found TITLE", "gone" or "unknown REASON".
std::string describe(const std::vector<ReminderLookup>& lookups) {
    std::string lines;
    for (const auto& lookup : lookups) {
        if (lookup.reminder) lines += "found " + lookup.reminder->title + "\n";
        if (lookup.unreadableReason) lines += "unknown " + *lookup.unreadableReason + "\n";
        if (lookup.isGone()) lines += "gone\n";
    }
    return lines;
}

std::string todo(const std::string& uid, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
           "\r\nSUMMARY:" + summary + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

class ReminderStoreTest : public ::testing::Test {
protected:
    fs::path root() const { return directory.path() / "calendars"; }
    ReminderCalendar makeList(ReminderStore& store, const std::string& title) {
        auto list = store.newCalendar();
        list.title = title;
        store.saveCalendar(list);
        return list;
    }
    // The lists "First" and "Second", committed.
    std::pair<ReminderCalendar, ReminderCalendar> makeTwoLists(ReminderStore& store) {
        auto first = makeList(store, "First");
        auto second = makeList(store, "Second");
        store.commit();
        return {first, second};
    }
    // A new reminder of `list`, not saved yet.
    static Reminder newReminderIn(const ReminderStore& store, const ReminderCalendar& list) {
        auto reminder = store.newReminder();
        reminder.calendarIdentifier = list.calendarIdentifier;
        return reminder;
    }

    quillo::testing::TemporaryDirectory directory;
};

TEST_F(ReminderStoreTest, AccessIsGrantedByCreatingTheRoot) {
    ReminderStore store(root());
    EXPECT_EQ(store.authorizationStatus(), ReminderAuthorizationStatus::notDetermined);
    EXPECT_TRUE(store.calendars().empty());
    EXPECT_TRUE(store.requestFullAccess());
    EXPECT_EQ(store.authorizationStatus(), ReminderAuthorizationStatus::fullAccess);
    ASSERT_EQ(store.sources().size(), 1u);
    EXPECT_EQ(store.sources()[0].sourceType, ReminderSource::Type::local);
}

TEST_F(ReminderStoreTest, TheRootComesFromTheOverrideElseTheDataHome) {
    const std::string data = (directory.path() / "data").string();
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::unsetenv("QUILLOTODO_REMINDERS_DIR");
    EXPECT_EQ(ReminderStore::defaultRoot(), directory.path() / "data" / "calendars");
    ::setenv("QUILLOTODO_REMINDERS_DIR", root().c_str(), 1);
    EXPECT_EQ(ReminderStore::defaultRoot(), root());
    ::unsetenv("QUILLOTODO_REMINDERS_DIR");
}

TEST_F(ReminderStoreTest, SavesArePendingUntilCommitAndResetDropsThem) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto list = makeList(store, "Cut notes");
    auto reminder = newReminderIn(store, list);
    reminder.title = "Fix the cut, now";
    reminder.notes = "Line one\nLine two";
    reminder.priority = 1;
    store.saveReminder(reminder);
    EXPECT_TRUE(store.calendars().empty()) << "nothing reaches the disk before commit";
    store.reset();
    EXPECT_TRUE(store.calendarItemWithIdentifier(reminder.calendarItemIdentifier).isGone());

    store.saveCalendar(list);
    store.saveReminder(reminder);
    store.commit();
    ASSERT_EQ(store.calendars().size(), 1u);
    EXPECT_EQ(store.calendars()[0].title, "Cut notes");
    EXPECT_EQ(readFile(root() / list.calendarIdentifier / "displayname"), "Cut notes");

    ReminderStore reopened(root());
    const auto read = reopened.calendarItemWithIdentifier(reminder.calendarItemIdentifier).reminder;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Fix the cut, now");
    EXPECT_EQ(read->notes, "Line one\nLine two");
    EXPECT_EQ(read->priority, 1);
    EXPECT_FALSE(read->isCompleted);
    EXPECT_EQ(read->calendarIdentifier, list.calendarIdentifier);
}

TEST_F(ReminderStoreTest, RewritesKeepWhatOtherClientsWroteAndMovesBetweenLists) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto [first, second] = makeTwoLists(store);
    writeFile(root() / first.calendarIdentifier / "abc-1.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:abc-1\r\n"
              "SUMMARY:Old\r\nX-OTHER-CLIENT:keep me\r\nCATEGORIES:work\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
              "TRIGGER:-PT5M\r\nDESCRIPTION:alarm\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");

    auto reminder = *store.calendarItemWithIdentifier("abc-1").reminder;
    reminder.title = "New";
    reminder.calendarIdentifier = second.calendarIdentifier;
    reminder.isCompleted = true;
    const auto done = Reminder::Date::clock::from_time_t(1700000000);
    reminder.completionDate = done;
    store.saveReminder(reminder);
    store.commit();

    EXPECT_FALSE(fs::exists(root() / first.calendarIdentifier / "abc-1.ics"));
    const std::string text = readFile(root() / second.calendarIdentifier / "abc-1.ics");
    EXPECT_NE(text.find("X-OTHER-CLIENT:keep me"), std::string::npos) << text;
    EXPECT_NE(text.find("CATEGORIES:work"), std::string::npos);
    EXPECT_NE(text.find("BEGIN:VALARM"), std::string::npos);
    EXPECT_NE(text.find("STATUS:COMPLETED"), std::string::npos);
    EXPECT_NE(text.find("COMPLETED:20231114T221320Z"), std::string::npos);
    const auto read = store.calendarItemWithIdentifier("abc-1").reminder;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "New");
    EXPECT_TRUE(read->isCompleted);
    EXPECT_EQ(read->completionDate, done);
    for (const auto& entry : fs::directory_iterator(root() / second.calendarIdentifier)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file was left behind";
    }
}

TEST_F(ReminderStoreTest, OnlyAVTodoInsideAListIsAReminder) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto list = makeList(store, "L");
    store.commit();
    writeFile(root() / list.calendarIdentifier / "event.ics",
              "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:event\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    writeFile(directory.path() / "outside.ics",
              "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    EXPECT_TRUE(store.calendarItemWithIdentifier("event").isGone());
    EXPECT_TRUE(store.calendarItemWithIdentifier("../../outside").isGone());
    EXPECT_TRUE(store.calendarItemWithIdentifier("").isGone());

    auto stray = store.newReminder();
    stray.calendarIdentifier = "no-such-list";
    EXPECT_THROW(store.saveReminder(stray), ReminderStoreError);
}

// A file with no VTODO that can be parsed, or too large to read, may be a reminder another client
// completed: rewritten from what was understood of it, that would be lost. It is not known.
TEST_F(ReminderStoreTest, ADamagedOrHugeFileIsNotKnownAndOnlyAnotherKindOfItemIsGone) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto list = makeList(store, "L");
    store.commit();
    const fs::path folder = root() / list.calendarIdentifier;
    writeFile(folder / "damaged.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTO");
    writeFile(folder / "event.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:event\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    writeFile(folder / "huge.ics", todo("huge", "Huge"));
    fs::resize_file(folder / "huge.ics", std::uintmax_t{16} * 1024 * 1024 + 1);
    auto pending = newReminderIn(store, list);
    store.saveReminder(pending);

    const auto found = store.calendarItemsWithIdentifiers({"missing", "damaged", "event", "huge",
                                                           "../" + list.calendarIdentifier + "/damaged",
                                                           pending.calendarItemIdentifier});
    ASSERT_EQ(found.size(), 6u);
    const std::string hugeReason = "Could not read " + (folder / "huge.ics").string() + ": it is larger than 16 MiB";
    EXPECT_EQ(describe({found[0], found[1], found[2], found[3], found[4]}),
              "gone\nunknown Could not read " + (folder / "damaged.ics").string() +
                  ": it holds no reminder that can be parsed\ngone\nunknown " + hugeReason + "\ngone\n");
    ASSERT_TRUE(found[5].reminder);
    EXPECT_EQ(found[5].reminder->calendarItemIdentifier, pending.calendarItemIdentifier);
    // Another client may have renamed a reminder's file: the damaged one or the huge one may be it.
    EXPECT_EQ(
        describe({store.calendarItemWithIdentifier("missing")}),
        "unknown Could not read " + (folder / "damaged.ics").string() + ": it holds no reminder that can be parsed\n");
    fs::remove(folder / "damaged.ics");
    EXPECT_EQ(describe({store.calendarItemWithIdentifier("missing")}), "unknown " + hugeReason + "\n");
}

// Only what is known to be gone is gone: a file that cannot be opened or parsed, and whatever a list
// that cannot be listed may hold, are not known.
TEST_F(ReminderStoreTest, WhatCannotBeOpenedOrListedIsNotKnownToBeGone) {
    fs::permissions(directory.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    writeFile(root() / "A" / "readable.ics", todo("readable", "Grade"));
    writeFile(root() / "A" / "closed.ics", todo("closed", "Mix"));
    writeFile(root() / "A" / "garbled.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTO");
    writeFile(root() / "B" / "elsewhere.ics", todo("elsewhere", "Titles"));
    fs::permissions(root() / "A" / "closed.ics", fs::perms::none);
    const std::vector<std::string> identifiers{"readable", "closed", "garbled", "elsewhere", "missing"};
    const auto lookUp = [&] { return describe(ReminderStore(root()).calendarItemsWithIdentifiers(identifiers)); };

    const std::string closedReason = "Could not read " + (root() / "A" / "closed.ics").string() + ": Permission denied";
    const std::string garbledReason =
        "Could not read " + (root() / "A" / "garbled.ics").string() + ": it holds no reminder that can be parsed";
    EXPECT_EQ(unprivileged(lookUp),
              "found Grade\nunknown " + closedReason + "\nunknown " + garbledReason + "\nfound Titles\ngone\n");

    fs::permissions(root() / "B", fs::perms::none);
    const std::string unlisted = "Could not list " + (root() / "B").string() + ": Permission denied";
    EXPECT_EQ(unprivileged(lookUp), "found Grade\nunknown " + closedReason + "\nunknown " + garbledReason +
                                        "\nunknown " + unlisted + "\nunknown " + unlisted + "\n");
    // The calendar listing itself is complete, so the lists are there (B as its folder's name).
    EXPECT_EQ(unprivileged([&] { return std::to_string(ReminderStore(root()).calendars().size()); }), "2");

    fs::permissions(root(), fs::perms::none);
    EXPECT_EQ(unprivileged([&] { return std::to_string(ReminderStore(root()).calendars().size()); }),
              "threw: Could not list " + root().string() + ": Permission denied");
    fs::permissions(root(), fs::perms::owner_all);
    fs::permissions(root() / "B", fs::perms::owner_all);

    // A root that is no longer there holds nothing: everything is gone.
    fs::rename(root(), directory.path() / "elsewhere");
    EXPECT_EQ(lookUp(), "gone\ngone\ngone\ngone\ngone\n");
    writeFile(root(), "not a folder");
    EXPECT_EQ(lookUp(), "gone\ngone\ngone\ngone\ngone\n");
}

TEST_F(ReminderStoreTest, ARewrittenFileKeepsItsPermissions) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto list = makeList(store, "L");
    auto reminder = newReminderIn(store, list);
    store.saveReminder(reminder);
    store.commit();
    const fs::path file = root() / list.calendarIdentifier / (reminder.calendarItemIdentifier + ".ics");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);  // the user keeps it private

    reminder.title = "Again";
    store.saveReminder(reminder);
    store.commit();
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(readFile(file).find("SUMMARY:Again"), std::string::npos);
}

// What libical cannot parse (a date that is none, a position that is no numbers, an empty value,
// a parameter it does not know, a folded line) stays as it stands, in files with either line end.
TEST_F(ReminderStoreTest, ARewriteKeepsWhatItDoesNotUnderstandAsItStands) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto list = makeList(store, "L");
    store.commit();
    for (const std::string end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CRLF");
        const std::string kept = "DUE:tomorrow-ish" + end + "GEO:not;numbers" + end + "X-EMPTY:" + end +
                                 "X-FOO;BAR=1:keep" + end + "X-LONG:first half" + end + "  second half" + end;
        const std::string alarm = "BEGIN:VALARM" + end + "TRIGGER:soon" + end + "END:VALARM" + end;
        writeFile(root() / list.calendarIdentifier / "odd.ics",
                  "BEGIN:VCALENDAR" + end + "VERSION:2.0" + end + "BEGIN:VTODO" + end + "UID:odd" + end +
                      "SUMMARY:Old" + end + kept + "summary;LANGUAGE=en:second" + end + alarm + "END:VTODO" + end +
                      "END:VCALENDAR" + end);

        auto reminder = *store.calendarItemWithIdentifier("odd").reminder;
        EXPECT_EQ(reminder.title, "Old");
        reminder.title = "New";
        reminder.priority = 1;
        store.saveReminder(reminder);
        store.commit();
        const std::string written = readFile(root() / list.calendarIdentifier / "odd.ics");
        EXPECT_NE(written.find("UID:odd" + end + kept + "SUMMARY:New" + end + "PRIORITY:1" + end), std::string::npos)
            << written;
        EXPECT_NE(written.find(end + alarm + "END:VTODO" + end), std::string::npos) << written;
        EXPECT_EQ(written.find("second" + end), std::string::npos) << "every SUMMARY is replaced: " << written;
        EXPECT_EQ(written.find("X-LIC-ERROR"), std::string::npos) << written;
        EXPECT_EQ(ReminderStore(root()).calendarItemWithIdentifier("odd").reminder->title, "New");
    }
}

// A reminder file another client renamed and made a symbolic link (to a file in a synced folder, say)
// stays a link, and the file it leads to gets the new text, also when the reminder moves to another
// list and the link was relative to the folder it left. It keeps its name, unless the list it moves
// into has another reminder's file of that name: it then takes the name its UID gives it.
TEST_F(ReminderStoreTest, AMovedReminderGoesThroughItsLinkAndLeavesOtherFilesAlone) {
    ReminderStore store(root());
    store.requestFullAccess();
    const auto [first, second] = makeTwoLists(store);
    const fs::path real = directory.path() / "synced" / "real.ics";
    writeFile(real, todo("linked", "Old"));
    fs::create_symlink("../../synced/real.ics", root() / first.calendarIdentifier / "1.ics");
    writeFile(root() / second.calendarIdentifier / "1.ics", todo("theirs", "Theirs"));

    auto reminder = *store.calendarItemWithIdentifier("linked").reminder;
    reminder.title = "Moved";
    reminder.calendarIdentifier = second.calendarIdentifier;
    store.saveReminder(reminder);
    store.commit();
    const fs::path moved = root() / second.calendarIdentifier / "linked.ics";
    EXPECT_TRUE(fs::is_symlink(moved));
    EXPECT_EQ(fs::canonical(moved), fs::canonical(real));
    EXPECT_NE(readFile(real).find("SUMMARY:Moved"), std::string::npos);
    EXPECT_FALSE(fs::is_symlink(root() / first.calendarIdentifier / "1.ics"));
    EXPECT_NE(readFile(root() / second.calendarIdentifier / "1.ics").find("SUMMARY:Theirs"), std::string::npos);

    // Rewritten where it stands, it stays the same link.
    reminder.title = "Again";
    store.saveReminder(reminder);
    store.commit();
    EXPECT_TRUE(fs::is_symlink(moved));
    EXPECT_EQ(fs::canonical(moved), fs::canonical(real));
    EXPECT_NE(readFile(real).find("SUMMARY:Again"), std::string::npos);
}

// A list on another file system (a link into a tmpfs): the reminder is copied there, and only as
// read whole. One that grew past what is read since it was read stays where it is, whole.
TEST_F(ReminderStoreTest, AMoveToAnotherDiskCopiesOnlyWhatWasReadWhole) {
    std::string pattern = "/dev/shm/reminders-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const fs::path otherDisk = pattern;
    struct Cleanup {
        fs::path folder;
        ~Cleanup() { fs::remove_all(folder); }
    } cleanup{otherDisk};
    ReminderStore store(root());
    store.requestFullAccess();
    const auto [first, second] = makeTwoLists(store);
    fs::rename(root() / second.calendarIdentifier, directory.path() / "second");
    fs::copy(directory.path() / "second", otherDisk / "second");
    fs::create_symlink(otherDisk / "second", root() / second.calendarIdentifier);
    writeFile(root() / first.calendarIdentifier / "small.ics", todo("small", "Small"));
    writeFile(root() / first.calendarIdentifier / "grown.ics", todo("grown", "Grown"));

    for (const std::string identifier : {"small", "grown"}) {
        auto reminder = *store.calendarItemWithIdentifier(identifier).reminder;
        reminder.calendarIdentifier = second.calendarIdentifier;
        store.saveReminder(reminder);
    }
    const fs::path grown = root() / first.calendarIdentifier / "grown.ics";
    const std::string grownText = todo("grown", "Grown") + std::string(std::size_t{17} * 1024 * 1024, '\n');
    writeFile(grown, grownText);
    EXPECT_EQ(quillo::testing::thrownBy<ReminderStoreError>([&] { store.commit(); }).what(),
              "Could not read " + grown.string() + ": it is larger than 16 MiB");
    EXPECT_NE(readFile(otherDisk / "second" / "small.ics").find("UID:small"), std::string::npos);
    EXPECT_FALSE(fs::exists(root() / first.calendarIdentifier / "small.ics"));
    EXPECT_TRUE(readFile(grown) == grownText) << "the grown reminder lost what it holds";
    EXPECT_FALSE(fs::exists(otherDisk / "second" / "grown.ics"));
}

// A server names files as it likes: a damaged one under such a name may be the reminder looked for,
// as one at <UID>.ics is.
TEST_F(ReminderStoreTest, ADamagedFileUnderAServersNameIsNotKnown) {
    writeFile(root() / "A" / "server-href-1234.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:mine\r\nSUMMARY:Cut");
    writeFile(root() / "A" / "event.ics",
              "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(describe(ReminderStore(root()).calendarItemsWithIdentifiers({"mine"})),
              "unknown Could not read " + (root() / "A" / "server-href-1234.ics").string() +
                  ": it holds no reminder that can be parsed\n");
    fs::remove(root() / "A" / "server-href-1234.ics");
    EXPECT_EQ(describe(ReminderStore(root()).calendarItemsWithIdentifiers({"mine"})), "gone\n");
}

// Another program moves the reminder from list to list, as todoman's move or a sync does, a little
// apart: however the lookups fall between its renames, none counts it gone.
TEST_F(ReminderStoreTest, AReminderMovedWhileTheListsAreReadIsNeverGone) {
    writeFile(root() / "A" / "moving.ics", todo("moving", "Grade"));
    fs::create_directories(root() / "B");
    const std::string a = (root() / "A" / "moving.ics").string();
    const std::string b = (root() / "B" / "moving.ics").string();
    struct Mover {
        pid_t group = ::fork();
        ~Mover() {
            ::kill(-group, SIGKILL);
            ::waitpid(group, nullptr, 0);
        }
    } mover;
    if (mover.group == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", "while :; do mv \"$0\" \"$1\"; sleep 0.01; mv \"$1\" \"$0\"; sleep 0.01; done",
                a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(mover.group, mover.group);
    const ReminderStore store(root());
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto lookup = store.calendarItemWithIdentifier("moving");
        ASSERT_FALSE(lookup.isGone()) << "lookup " << i;
        found += lookup.reminder ? 1 : 0;
    }
    EXPECT_GT(found, 0);
}

// A list on another disk whose old folder is read-only: the copy made there goes again, and the one
// file stays where it was. A file in the new list that holds another reminder, or an edit made there
// under the reminder's own name, is never written over.
TEST_F(ReminderStoreTest, AMoveThatCannotRemoveTheOldFileUndoesItsCopyAndReplacesNothing) {
    std::string pattern = "/dev/shm/reminders-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const fs::path otherDisk = pattern;
    struct Cleanup {
        fs::path folder;
        ~Cleanup() { fs::remove_all(folder); }
    } cleanup{otherDisk};
    writeFile(root() / "A" / "1.ics", todo("small", "Small"));
    writeFile(otherDisk / "B" / "displayname", "B");
    fs::create_symlink(otherDisk / "B", root() / "B");
    fs::create_directories(root() / "C");
    for (const fs::path& folder : {directory.path(), root(), root() / "C", otherDisk, otherDisk / "B"})
        fs::permissions(folder, fs::perms::all);
    fs::permissions(root() / "A",
                    fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
    const auto moveInto = [&](const std::string& list, const std::function<void()>& meanwhile = {}) {
        return unprivileged([&] {
            ReminderStore store(root());
            auto reminder = *store.calendarItemWithIdentifier("small").reminder;
            if (meanwhile) meanwhile();
            reminder.calendarIdentifier = list;
            reminder.title = "Moved";
            store.saveReminder(reminder);
            store.commit();
            return std::string("moved");
        });
    };

    EXPECT_EQ(moveInto("B"),
              "threw: Could not move the reminder " + (root() / "A" / "1.ics").string() + ": Permission denied");
    EXPECT_FALSE(fs::exists(otherDisk / "B" / "1.ics"));
    EXPECT_EQ(readFile(root() / "A" / "1.ics"), todo("small", "Small"));

    fs::permissions(root() / "A", fs::perms::all);
    // Another client writes both names meanwhile: another reminder's file, and an edit of this one.
    EXPECT_EQ(moveInto("C",
                       [&] {
                           writeFile(root() / "C" / "1.ics", todo("theirs", "Theirs"));
                           writeFile(root() / "C" / "small.ics", todo("small", "Newer"));
                       }),
              "threw: Could not move the reminder " + (root() / "A" / "1.ics").string() + ": " +
                  (root() / "C" / "small.ics").string() + " is in the way");
    EXPECT_EQ(readFile(root() / "C" / "1.ics"), todo("theirs", "Theirs"));
    EXPECT_EQ(readFile(root() / "C" / "small.ics"), todo("small", "Newer"));
    EXPECT_EQ(readFile(root() / "A" / "1.ics"), todo("small", "Small"));
}

}  // namespace
}  // namespace platform
