#include "QuilloToDo/Controllers/IndexController.h"

#include "AwaitFuture.h"
#include "BrimlockCore/Database/LibraryScanner.h"
#include "testing/EditorWrite.h"
#include "testing/HangingMount.h"
#include "testing/LeaseGate.h"
#include "testing/LibraryBuilder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPromise>
#include <QSignalSpy>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace quillo;
using quillo::testing::EditorWrite;
using quillo::testing::HangingMount;
using quillo::testing::LeaseGate;
using quillo::testing::LibraryBuilder;
using quillo::testing::MarkerType;
using quillo::testing::TemporaryDirectory;

namespace {

// A library with `timelines` timelines of two markers each, texts tagged with the library's name.
ScannedLibrarySource library(const fs::path& directory, const std::string& name, int timelines = 2) {
    LibraryBuilder builder(directory, name);
    auto& event = builder.event("Day 1");
    for (int i = 0; i < timelines; ++i) {
        auto timeline = event.sequence(name + " cut " + std::to_string(i));
        timeline.clip("Interview", 0.0, 10.0)
            .marker("@Ann " + name + " fix " + std::to_string(i), MarkerType::todo, 1.0, {.completed = false})
            .marker(name + " chapter", MarkerType::chapter, 2.0);
    }
    return {builder.finish(), name, name + "-bookmark"};
}

std::vector<std::string> timelineNames(const SidebarStructure& structure) {
    std::vector<std::string> names;
    for (const auto& library : structure)
        for (const auto& event : library.events)
            for (const auto& timeline : event.timelines) names.push_back(timeline.name);
    return names;
}

// Records the order in which the controller's properties change.
std::shared_ptr<std::vector<std::string>> recordChanges(IndexController& index) {
    auto changes = std::make_shared<std::vector<std::string>>();
    QObject::connect(&index, &IndexController::isRefreshingChanged, &index,
                     [&index, changes] { changes->push_back(index.isRefreshing() ? "refreshing" : "idle"); });
    QObject::connect(&index, &IndexController::structureChanged, &index,
                     [changes] { changes->push_back("structure"); });
    QObject::connect(&index, &IndexController::itemsChanged, &index, [changes] { changes->push_back("items"); });
    QObject::connect(&index, &IndexController::lastRefreshDateChanged, &index,
                     [changes] { changes->push_back("date"); });
    return changes;
}

}  // namespace

TEST(IndexController, ARefreshPublishesStructureItemsDateThenIdle) {
    TemporaryDirectory dir;
    const std::vector<ScannedLibrarySource> sources{library(dir.path(), "Feature"),
                                                    {dir.path() / "Missing.fcpbundle", "Missing", "m"},
                                                    library(dir.path(), "Trailer", 3)};
    IndexController index;
    const auto changes = recordChanges(index);

    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    EXPECT_EQ(*changes, (std::vector<std::string>{"refreshing", "structure", "items", "date", "idle"}));
    EXPECT_EQ(index.items(), TodoScanner(1).scan(sources));  // the serial scan's items and order
    EXPECT_EQ(index.items().size(), 10U);
    EXPECT_EQ(index.items().capacity(), 10U);  // the libraries' lists joined without spare room
    EXPECT_EQ(timelineNames(index.structure()).size(), 5U);
    ASSERT_TRUE(index.lastRefreshDate());

    // The same items again notify nobody; the structure notifies at every assignment.
    changes->clear();
    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    EXPECT_EQ(std::count(changes->begin(), changes->end(), "items"), 0);
    EXPECT_EQ(std::count(changes->begin(), changes->end(), "structure"), 1);
    EXPECT_FALSE(index.isRefreshing());
    EXPECT_EQ(index.lastRefreshError(), std::nullopt);
}

TEST(IndexController, RefreshesWithoutReadableLibraries) {
    TemporaryDirectory dir;
    IndexController index;
    const auto changes = recordChanges(index);

    // Nothing to read: the lists are emptied (already empty: no notice) and nothing else moves.
    ASSERT_TRUE(test::awaitFuture(index.refresh({})));
    EXPECT_EQ(*changes, (std::vector<std::string>{"structure"}));
    EXPECT_EQ(index.lastRefreshDate(), std::nullopt);

    // Libraries that cannot be read still make a refresh that ends with a date.
    ASSERT_TRUE(test::awaitFuture(index.refresh({{dir.path() / "Missing.fcpbundle", "Missing", "m"}})));
    EXPECT_TRUE(index.items().empty());
    EXPECT_TRUE(timelineNames(index.structure()).empty());  // the scanner lists a missing bundle bare
    EXPECT_TRUE(index.lastRefreshDate());
    EXPECT_FALSE(index.isRefreshing());

    ASSERT_TRUE(test::awaitFuture(index.refresh({library(dir.path(), "Feature")})));
    changes->clear();
    const auto date = index.lastRefreshDate();
    ASSERT_TRUE(test::awaitFuture(index.refresh({})));
    EXPECT_EQ(*changes, (std::vector<std::string>{"items", "structure"}));
    EXPECT_TRUE(index.items().empty());
    EXPECT_EQ(index.lastRefreshDate(), date);
}

TEST(IndexController, AnOlderRefreshThatEndsLaterPublishesNothing) {
    TemporaryDirectory dir;
    const ScannedLibrarySource slow = library(dir.path(), "Slow");
    LeaseGate gate(slow.url / "Day 1/CurrentVersion.fcpevent");
    const ScannedLibrarySource kept = library(dir.path(), "Kept");
    IndexController index;

    // The user removes "Slow" while the refresh that still has it is reading it.
    const auto first = index.refresh({slow, kept});
    const auto second = index.refresh({kept});
    ASSERT_TRUE(test::awaitFuture(second));
    ASSERT_FALSE(first.isFinished());
    const auto keptItems = TodoScanner(1).scan({kept});
    EXPECT_EQ(index.items(), keptItems);
    EXPECT_EQ(timelineNames(index.structure()), (std::vector<std::string>{"Kept cut 0", "Kept cut 1"}));
    EXPECT_TRUE(index.isRefreshing());  // the first is still under way

    const auto changes = recordChanges(index);
    gate.release();
    ASSERT_TRUE(test::awaitFuture(first));
    EXPECT_EQ(*changes, (std::vector<std::string>{"idle"}));
    EXPECT_EQ(index.items(), keptItems);
    EXPECT_EQ(timelineNames(index.structure()), (std::vector<std::string>{"Kept cut 0", "Kept cut 1"}));
    EXPECT_FALSE(index.isRefreshing());
}

// A refresh held back reads at once but shows nothing until it is let through; one superseded while
// held shows nothing of what it read, neither its structure nor its items.
TEST(IndexController, AHeldRefreshPublishesOnlyOnceLetThroughAndNothingOnceSuperseded) {
    TemporaryDirectory dir;
    const ScannedLibrarySource early = library(dir.path(), "Early");
    const ScannedLibrarySource later = library(dir.path(), "Later", 1);
    IndexController index;
    const auto changes = recordChanges(index);

    QPromise<void> gate;
    gate.start();
    const auto held = index.refresh({early}, gate.future());
    // Time for the reads begun at once to end; nothing may show of them yet.
    for (int turn = 0; turn < 20; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(changes->empty());
    EXPECT_FALSE(index.isRefreshing());
    gate.finish();
    ASSERT_TRUE(test::awaitFuture(held));
    EXPECT_EQ(*changes, (std::vector<std::string>{"refreshing", "structure", "items", "date", "idle"}));
    EXPECT_EQ(index.items(), TodoScanner(1).scan({early}));

    changes->clear();
    QPromise<void> overtaken;
    overtaken.start();
    const auto superseded = index.refresh({later}, overtaken.future());
    const auto newer = index.refresh({early, later});
    ASSERT_TRUE(test::awaitFuture(newer));
    overtaken.finish();
    ASSERT_TRUE(test::awaitFuture(superseded));
    EXPECT_EQ(std::count(changes->begin(), changes->end(), "structure"), 1);
    EXPECT_EQ(std::count(changes->begin(), changes->end(), "items"), 1);
    EXPECT_EQ(index.items(), TodoScanner(1).scan({early, later}));
    EXPECT_EQ(timelineNames(index.structure()),
              (std::vector<std::string>{"Early cut 0", "Early cut 1", "Later cut 0"}));
    EXPECT_FALSE(index.isRefreshing());
}

// A changed list waits for its preparation before anyone sees it, even a failed one; an unchanged
// list is neither prepared nor published again.
TEST(IndexController, AChangedListIsPublishedOnlyOnceItsPreparationHasFinished) {
    TemporaryDirectory dir;
    const ScannedLibrarySource feature = library(dir.path(), "Feature");
    IndexController index;
    const auto changes = recordChanges(index);
    std::vector<std::shared_ptr<const TodoItems>> prepared;
    auto gate = std::make_shared<QPromise<void>>();
    index.setPreparation([&prepared, &gate](const std::shared_ptr<const TodoItems>& items) {
        prepared.push_back(items);
        gate->start();
        return gate->future();
    });

    const auto refreshed = index.refresh({feature});
    const QDeadlineTimer deadline(60'000);
    while (prepared.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(prepared.size(), 1U);
    EXPECT_EQ(*prepared[0], TodoScanner(1).scan({feature}));
    QCoreApplication::processEvents();
    EXPECT_EQ(*changes, (std::vector<std::string>{"refreshing", "structure"}));
    EXPECT_TRUE(index.items().empty());
    gate->finish();
    ASSERT_TRUE(test::awaitFuture(refreshed));
    EXPECT_EQ(index.sharedItems(), prepared[0]);
    EXPECT_EQ(*changes, (std::vector<std::string>{"refreshing", "structure", "items", "date", "idle"}));

    ASSERT_TRUE(test::awaitFuture(index.refresh({feature})));
    EXPECT_EQ(prepared.size(), 1U);

    const ScannedLibrarySource trailer = library(dir.path(), "Trailer", 1);
    gate = std::make_shared<QPromise<void>>();
    gate->start();
    gate->setException(std::make_exception_ptr(std::runtime_error("no room")));
    gate->finish();
    ASSERT_TRUE(test::awaitFuture(index.refresh({feature, trailer})));
    EXPECT_EQ(prepared.size(), 2U);
    EXPECT_EQ(index.items(), TodoScanner(1).scan({feature, trailer}));
}

// A library whose reading stops answering (its event database's open() waits in the kernel, as on a
// share that hangs) holds up neither the other libraries nor the refresh: once it has gone the stall
// limit without progress it keeps what the refresh before read of it, and its one stuck read is
// neither repeated by later refreshes nor waited for by the controller's end.
TEST(IndexController, ALibraryThatDoesNotAnswerKeepsWhatItHadWithoutHoldingUpTheRefresh) {
    TemporaryDirectory dir;
    const ScannedLibrarySource hung = library(dir.path(), "Hung");
    const ScannedLibrarySource good = library(dir.path(), "Good", 3);
    const std::vector<ScannedLibrarySource> sources{hung, good};
    const fs::path database = hung.url / "Day 1/CurrentVersion.fcpevent";
    IndexController index(std::chrono::milliseconds(1500));
    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    const TodoItems before = index.items();
    ASSERT_EQ(before.size(), 10U);
    EXPECT_TRUE(index.librariesNotAnswering().empty());

    {
        LeaseGate gate(database);
        ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
        EXPECT_TRUE(gate.awaitOpenAttempt(std::chrono::milliseconds(0)));
        EXPECT_EQ(index.librariesNotAnswering(), std::set<std::string>{hung.bookmarkID});
        EXPECT_EQ(index.items(), before);
        EXPECT_EQ(timelineNames(index.structure()).size(), 5U);
        EXPECT_FALSE(index.isRefreshing());
        EXPECT_EQ(LibraryReadWatch::readsLeftRunning(), 1);

        ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
        EXPECT_EQ(index.librariesNotAnswering(), std::set<std::string>{hung.bookmarkID});
        EXPECT_EQ(LibraryReadWatch::readsLeftRunning(), 1);  // the same stuck read, no second one
    }
    // Once its stuck read has ended the library is read again.
    const QDeadlineTimer limit(60'000);
    while (LibraryReadWatch::readsLeftRunning() > 0 && !limit.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    EXPECT_TRUE(index.librariesNotAnswering().empty());
    EXPECT_EQ(index.items(), before);

    // The controller goes at once while a read waits, which it would for minutes.
    LeaseGate gate(database);
    {
        IndexController patient(std::chrono::minutes(10));
        patient.refresh({hung});
        ASSERT_TRUE(gate.awaitOpenAttempt());
    }
    EXPECT_EQ(LibraryReadWatch::readsLeftRunning(), 1);
}

// On a slow share, opening an event (its whole collection index, its timelines and roles) takes longer
// than the stall limit, but its reads tick as they go: the library loads, refresh after refresh.
// A read that has stopped (the share no longer answers) is still given up on.
TEST(IndexController, ASlowLibraryLoadsWhileOneThatStoppedIsGivenUpOn) {
    TemporaryDirectory dir;
    const ScannedLibrarySource local = library(dir.path() / "share", "Slow", 6);
    HangingMount share(dir.path() / "share", std::chrono::milliseconds(150));
    ASSERT_TRUE(share.isMounted()) << share.error();
    const ScannedLibrarySource slow{share.path() / local.url.filename(), local.name, local.bookmarkID};
    constexpr std::chrono::milliseconds kLimit(1000);
    QElapsedTimer opening;
    opening.start();
    ASSERT_FALSE(brimlock::LibraryScanner::timelinesOf(slow.url / "Day 1/CurrentVersion.fcpevent").empty());
    ASSERT_GT(opening.elapsed(), 2 * kLimit.count());  // what a watch ticking only once it is open gives up on

    IndexController index(kLimit);
    for (int refresh = 0; refresh < 2; ++refresh) {
        ASSERT_TRUE(test::awaitFuture(index.refresh({slow}), 120'000));
        EXPECT_TRUE(index.librariesNotAnswering().empty());
        EXPECT_EQ(index.items(), TodoScanner(1).scan({local}));
        EXPECT_EQ(timelineNames(index.structure()).size(), 6U);
    }

    share.hang();
    ASSERT_TRUE(test::awaitFuture(index.refresh({slow})));
    EXPECT_EQ(index.librariesNotAnswering(), std::set<std::string>{slow.bookmarkID});
    EXPECT_EQ(index.items(), TodoScanner(1).scan({local}));  // what it had
    share.answer();
}

// A read that makes progress is never taken for one that stopped, however slowly the share answers
// each call: listing and opening the events of a library where every look at a name takes 30 ms
// (each path a few), and copying an event whose write is under way where every read of 128 KiB takes
// 150 ms. Each takes several times the stall limit; each call that returns ticks.
TEST(IndexController, ASlowShareThatAnswersEveryCallIsNotGivenUpOn) {
    if (!HangingMount::isPossible()) GTEST_SKIP() << "/dev/fuse cannot be opened";
    TemporaryDirectory dir;
    constexpr std::chrono::milliseconds kLimit(1000);
    IndexController index(kLimit);

    LibraryBuilder builder(dir.path() / "listed", "Listed");
    for (int e = 0; e < 3; ++e)
        builder.event("Day " + std::to_string(e))
            .sequence("Cut " + std::to_string(e))
            .clip("A", 0.0, 4.0)
            .marker("fix " + std::to_string(e), MarkerType::todo, 1.0);
    const ScannedLibrarySource listedHere{builder.finish(), "Listed", "listed-bookmark"};
    {
        HangingMount share(dir.path() / "listed", {}, std::chrono::milliseconds(30));
        ASSERT_TRUE(share.isMounted()) << share.error();
        const ScannedLibrarySource listed{share.path() / "Listed.fcpbundle", "Listed", "listed-bookmark"};
        QElapsedTimer listing;
        listing.start();
        ASSERT_EQ(brimlock::LibraryScanner::listEvents(listed.url).events.size(), 3U);
        ASSERT_GT(listing.elapsed(), 2 * kLimit.count());
        ASSERT_TRUE(test::awaitFuture(index.refresh({listed}), 120'000));
        EXPECT_TRUE(index.librariesNotAnswering().empty());
        EXPECT_EQ(index.items(), TodoScanner(1).scan({listedHere}));
    }

    const ScannedLibrarySource copiedHere = library(dir.path() / "copied", "Copied");
    const fs::path database = copiedHere.url / "Day 1/CurrentVersion.fcpevent";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    const int padded = sqlite3_exec(db, "CREATE TABLE ZPAD (ZDATA BLOB); INSERT INTO ZPAD VALUES (zeroblob(4000000))",
                                    nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(padded, SQLITE_OK);
    const auto committed = TodoScanner(1).scan({copiedHere});
    EditorWrite write(database, EditorWrite::kRewriteAllRows);
    HangingMount share(dir.path() / "copied", std::chrono::milliseconds(150));
    ASSERT_TRUE(share.isMounted()) << share.error();
    const ScannedLibrarySource copied{share.path() / "Copied.fcpbundle", "Copied", "Copied-bookmark"};
    QElapsedTimer copying;
    copying.start();
    ASSERT_TRUE(test::awaitFuture(index.refresh({copied}), 120'000));
    EXPECT_GT(copying.elapsed(), 2 * kLimit.count());
    EXPECT_TRUE(index.librariesNotAnswering().empty());
    EXPECT_TRUE(index.librariesNotReadWhole().empty());
    EXPECT_EQ(index.items(), committed);
    write.commit();
}

// A library that stopped answering delays only itself: once the others are read and it has gone
// kQuietLimit without progress, their structure and items are published while it is still read; it
// is published in its turn once it answers, or marked as not answering once it is given up on.
TEST(IndexController, ALibraryThatWentQuietDelaysOnlyItself) {
    TemporaryDirectory dir;
    const ScannedLibrarySource quiet = library(dir.path(), "Quiet");
    const ScannedLibrarySource good = library(dir.path(), "Good", 3);
    const std::vector<ScannedLibrarySource> sources{quiet, good};
    const fs::path database = quiet.url / "Day 1/CurrentVersion.fcpevent";
    IndexController index(IndexController::kQuietLimit * 4);
    struct Partly {
        TodoItems items;
        std::set<std::string> stillReading;
        std::set<std::string> notAnswering;
        bool refreshing = false;
        std::size_t libraries = 0;
    };
    std::vector<Partly> partly;
    std::optional<LeaseGate> gate;
    QObject::connect(&index, &IndexController::partlyPublished, &index, [&] {
        partly.push_back({index.items(), index.librariesStillReading(), index.librariesNotAnswering(),
                          index.isRefreshing(), index.structure().size()});
        if (partly.size() == 1) gate->release();  // the first time it answers late
    });

    gate.emplace(database);
    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    ASSERT_EQ(partly.size(), 1U);
    EXPECT_EQ(partly[0].items, TodoScanner(1).scan({good}));
    EXPECT_EQ(partly[0].stillReading, std::set<std::string>{quiet.bookmarkID});
    EXPECT_TRUE(partly[0].notAnswering.empty());
    EXPECT_TRUE(partly[0].refreshing);
    EXPECT_EQ(partly[0].libraries, 2U);  // the quiet one listed bare meanwhile
    EXPECT_EQ(index.items(), TodoScanner(1).scan(sources));
    EXPECT_TRUE(index.librariesStillReading().empty());
    EXPECT_TRUE(index.librariesNotAnswering().empty());
    EXPECT_EQ(timelineNames(index.structure()).size(), 5U);
    const TodoItems before = index.items();

    gate.emplace(database);
    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    ASSERT_EQ(partly.size(), 2U);
    EXPECT_EQ(partly[1].stillReading, std::set<std::string>{quiet.bookmarkID});
    EXPECT_EQ(partly[1].items, before);  // the quiet one keeps its items meanwhile
    EXPECT_EQ(index.librariesNotAnswering(), std::set<std::string>{quiet.bookmarkID});
    EXPECT_TRUE(index.librariesStillReading().empty());
    EXPECT_EQ(index.items(), before);
    EXPECT_FALSE(index.isRefreshing());
    gate.reset();
}
