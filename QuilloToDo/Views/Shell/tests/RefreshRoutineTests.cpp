#include "QuilloToDo/Views/Shell/RefreshRoutine.h"

#include "QuilloToDo/Controllers/PostlabLibraryLocator.h"
#include "QuilloToDo/IPC/TodoIPCServer.h"
#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"
#include "QuilloToDo/Views/testing/WindowTestFixture.h"
#include "testing/FinalCutProProcess.h"
#include "testing/EditorWrite.h"
#include "testing/Gate.h"
#include "testing/LeaseGate.h"
#include "testing/NoNewThreads.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolderAt.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QThreadPool>

#include <algorithm>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quillo;
using namespace quillo::test;
namespace fs = std::filesystem;

namespace {

// The extension's side: a real socket on the server's port collecting the lists it is sent.
class ExtensionClient {
public:
    explicit ExtensionClient(quint16 port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket_.waitForConnected(20'000));
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            while (socket_.canReadLine()) {
                const auto message = decodeMessage(socket_.readLine().trimmed().toStdString());
                if (const auto* list = std::get_if<TodoIPCMessage::TodoList>(&message.payload())) {
                    lists.push_back(list->items);
                }
            }
        });
    }

    std::vector<std::vector<TodoItem>> lists;

private:
    QTcpSocket socket_;
};

// `count` threads of `pool` made and left idle for good, so that later tasks need no new one.
void keepThreads(QThreadPool& pool, int count) {
    pool.setExpiryTimeout(-1);
    // Not waitForDone(): that lets the threads go.
    auto together = std::make_shared<std::latch>(count);
    auto ended = std::make_shared<std::latch>(count);
    for (int k = 0; k < count; ++k) {
        pool.start([together, ended] {
            together->arrive_and_wait();
            ended->count_down();
        });
    }
    ended->wait();
}

class RefreshRoutineTest : public WindowTest {
protected:
    RefreshRoutineTest() : server_(nullptr, TodoIPCServer::Announcement::none) {
        server_.start();
        // What the application installs: a located library follows to where it is open.
        locator_.setOnLocated([this](const QString& name, const QUrl& url) {
            events_.push_back("located");
            libraries_.updateLiveURL(name, url);
        });
        QObject::connect(&locator_, &PostlabLibraryLocator::watchedNamesChanged,
                         [this] { events_.push_back("names"); });
        QObject::connect(&index_, &IndexController::structureChanged, [this] { events_.push_back("structure"); });
        QObject::connect(&index_, &IndexController::itemsChanged, [this] { events_.push_back("items"); });
        QObject::connect(&routine_, &RefreshRoutine::published, [this] { events_.push_back("published"); });
    }

    std::unique_ptr<ExtensionClient> connectExtension() {
        auto client = std::make_unique<ExtensionClient>(server_.port());
        EXPECT_TRUE(waitUntil([&] { return server_.connectedExtensionCount() == 1; }));
        return client;
    }
    // Watches `troubled`'s bundle (two to-dos, returned) beside `answering`'s (three).
    fs::path watchBeside(const std::string& troubled, const std::string& answering) {
        const fs::path path = bundle("a", troubled, 2);
        libraries_.addLibrary(urlOf(path));
        libraries_.addLibrary(urlOf(bundle("b", answering, 3)));
        return path;
    }
    // After a refresh into `index`: the first library marked with `error`, or loaded without one,
    // and the second loaded; the index holds `items`, or only the second library's with an error.
    void expectMarked(const IndexController& index, const std::optional<QString>& error, const char* when,
                      std::optional<std::size_t> items = std::nullopt) {
        SCOPED_TRACE(when);
        const auto watched = libraries_.watchedLibraries();
        EXPECT_EQ(watched[0]->isLoaded(), !error);
        EXPECT_EQ(watched[0]->errorMessage(), error);
        EXPECT_TRUE(watched[1]->isLoaded());
        EXPECT_EQ(watched[1]->errorMessage(), std::nullopt);
        EXPECT_EQ(index.items().size(), items.value_or(error ? 3u : 5u));
    }
    void followLoading(const WatchedLibrary* library) {
        QObject::connect(library, &WatchedLibrary::isLoadedChanged, [this] { events_.push_back("loaded"); });
    }

    ~RefreshRoutineTest() override {
        search_.open();
        QThreadPool::globalInstance()->waitForDone();  // a search let through still reads the gate
    }

    // The open-library search, a real one, held up while the gate is closed.
    quillo::testing::Gate search_;
    PostlabLibraryLocator locator_{nullptr, [this](const QSet<QString>& names) {
                                       search_.pass();
                                       return PostlabLibraryLocator::findOpenLibraries(names);
                                   }};
    TodoIPCServer server_;
    RefreshRoutine routine_{libraries_, index_, locator_, server_};
    std::vector<std::string> events_;
};

}  // namespace

TEST_F(RefreshRoutineTest, FeedsTheLocatorRebuildsTheIndexMarksLoadedThenPublishesEveryItem) {
    libraries_.addLibrary(urlOf(bundle("a", "QuilloRefreshOrder", 3)));
    followLoading(libraries_.watchedLibraries()[0]);
    // The window's filter and exclusions never reach the extension.
    filter_.setFilter(MarkerFilter({}, {}, {}, "nothing matches this"));
    auto extension = connectExtension();

    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    EXPECT_EQ(locator_.watchedNames(), QSet<QString>{"QuilloRefreshOrder"});
    EXPECT_EQ(events_, (std::vector<std::string>{"names", "structure", "items", "loaded", "published"}));
    EXPECT_TRUE(libraries_.watchedLibraries()[0]->isLoaded());
    ASSERT_TRUE(waitUntil([&] { return extension->lists.size() == 1; }));
    EXPECT_EQ(extension->lists[0].size(), 3u);
    EXPECT_EQ(extension->lists[0], index_.items());
}

TEST_F(RefreshRoutineTest, RemovingTheLastLibrarySendsTheExtensionAnEmptyList) {
    libraries_.addLibrary(urlOf(bundle("a", "QuilloRefreshLast", 2)));
    auto extension = connectExtension();
    routine_.start();
    ASSERT_TRUE(waitUntil([&] { return extension->lists.size() == 1; }));
    EXPECT_EQ(extension->lists[0].size(), 2u);

    libraries_.removeLibrary(0);  // the list of URLs changed: a refresh follows by itself
    ASSERT_TRUE(waitUntil([&] { return extension->lists.size() == 2; }));
    EXPECT_TRUE(extension->lists[1].empty());
    EXPECT_TRUE(index_.items().empty());
    EXPECT_TRUE(index_.structure().empty());
    EXPECT_TRUE(locator_.watchedNames().isEmpty());
}

// Final Cut Pro has the watched bundle open under another folder: the refresh whose search finds it
// there reads it there, once; the change of URL that the search made starts no second search.
TEST_F(RefreshRoutineTest, ALibraryOpenElsewhereIsSearchedAndScannedOnceAtItsLivePath) {
    const auto added = bundle("added", "QuilloRefreshLive", 1);
    const auto live = bundle("live", "QuilloRefreshLive", 4);
    libraries_.addLibrary(urlOf(added));
    quillo::testing::FinalCutProProcess application(dir_.path(), {qPath(live / "Day 1/CurrentVersion.fcpevent")});
    ASSERT_TRUE(application.isReady());
    auto extension = connectExtension();
    QSignalSpy started(&routine_, &RefreshRoutine::started);
    QSignalSpy searching(&routine_, &RefreshRoutine::isSearchingChanged);

    routine_.start();
    ASSERT_TRUE(waitUntil([&] {
        return !extension->lists.empty() && !index_.isRefreshing() && libraries_.watchedLibraries()[0]->isLoaded();
    }));
    EXPECT_EQ(libraries_.watchedLibraries()[0]->url(), urlOf(live));
    EXPECT_EQ(events_, (std::vector<std::string>{"names", "located", "structure", "items", "published"}));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(searching.count(), 2);  // on, then off
    EXPECT_EQ(index_.items().size(), 4u);
    ASSERT_EQ(extension->lists.size(), 1u);
    EXPECT_EQ(extension->lists[0].size(), 4u);
}

// The libraries are scanned where they were while the search runs: a search that moves one leaves
// nothing of that early scan in the index, neither its event nor its items, nor both bundles at once.
TEST_F(RefreshRoutineTest, AnEarlyScanOfAMovedLibraryIsNeverShown) {
    const auto added = bundle("added", "QuilloRefreshEarly", 1, "Day Added");
    const auto live = bundle("live", "QuilloRefreshEarly", 4, "Day Live");
    libraries_.addLibrary(urlOf(added));
    quillo::testing::FinalCutProProcess application(dir_.path(), {qPath(live / "Day Live/CurrentVersion.fcpevent")});
    ASSERT_TRUE(application.isReady());
    std::vector<std::string> shownEvents;
    std::vector<std::size_t> shownItemCounts;
    QObject::connect(&index_, &IndexController::structureChanged, [&] {
        for (const auto& library : index_.structure())
            for (const auto& event : library.events) shownEvents.push_back(event.name);
    });
    QObject::connect(&index_, &IndexController::itemsChanged,
                     [&] { shownItemCounts.push_back(index_.items().size()); });
    auto extension = connectExtension();

    routine_.start();
    ASSERT_TRUE(waitUntil([&] {
        return !index_.isRefreshing() && !routine_.isSearching() && libraries_.watchedLibraries()[0]->isLoaded() &&
               !extension->lists.empty();
    }));
    EXPECT_EQ(libraries_.watchedLibraries()[0]->url(), urlOf(live));
    EXPECT_FALSE(shownEvents.empty());
    for (const auto& event : shownEvents) EXPECT_EQ(event, "Day Live");
    EXPECT_EQ(shownItemCounts, std::vector<std::size_t>{4u});
    for (const auto& list : extension->lists) EXPECT_EQ(list.size(), 4u);
}

// A refresh overtaken by a newer one neither marks nor publishes: the index may then still hold the
// items of before, and the library removed in between would come back to the extension. Both
// searches are held and let go together (the second queued behind the first), so that the two
// refreshes overlap; which of their scans ends first is up to the index, so the removal is tried a
// few times.
TEST_F(RefreshRoutineTest, OnlyTheNewestOfOverlappingRefreshesPublishes) {
    fs::create_directories(dir_.path() / "a");
    {
        // Enough events that a rebuild of the index outlasts the gap between the two searches' ends.
        quillo::testing::LibraryBuilder kept(dir_.path() / "a", "QuilloRefreshKept");
        for (int day = 0; day < 12; ++day) {
            auto& event = kept.event("Day " + std::to_string(day));
            for (int cut = 0; cut < 3; ++cut) {
                event.sequence("Cut " + std::to_string(cut))
                    .clip("Shot", 0.0, 9.0)
                    .marker("Fix", quillo::testing::MarkerType::todo, 1.0, {.completed = false});
            }
        }
        libraries_.addLibrary(urlOf(kept.finish()));
    }
    const QUrl gone = urlOf(bundle("b", "QuilloRefreshGone", 5));
    auto extension = connectExtension();

    for (int attempt = 0; attempt < 4; ++attempt) {
        libraries_.addLibrary(gone);
        ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
        ASSERT_TRUE(waitUntil([&] { return !extension->lists.empty() && extension->lists.back().size() == 41; }));
        extension->lists.clear();

        search_.close();
        const int passes = search_.passes();
        const auto first = routine_.refreshAndMarkLoaded();
        libraries_.removeLibrary(1);
        const auto second = routine_.refreshAndMarkLoaded();
        ASSERT_TRUE(waitUntil([&] { return search_.passes() == passes + 1; }));
        search_.open();
        ASSERT_TRUE(awaitFuture(first));
        ASSERT_TRUE(awaitFuture(second));

        ASSERT_TRUE(waitUntil([&] { return !extension->lists.empty(); }));
        for (const auto& list : extension->lists) {
            ASSERT_EQ(list.size(), 36u) << "attempt " << attempt;
            EXPECT_EQ(list[0].libraryName, "QuilloRefreshKept");
        }
        EXPECT_EQ(index_.items().size(), 36u);
    }
}

// A search that is held up does not hold up the list: the refresh reads the library where it is and
// publishes. When the search ends, the library follows to where Final Cut Pro has it open, and the
// refresh that this starts shows it from there.
TEST_F(RefreshRoutineTest, TheListIsPublishedWithoutWaitingForAHeldUpSearch) {
    const auto added = bundle("added", "QuilloRefreshHeld", 1);
    const auto live = bundle("live", "QuilloRefreshHeld", 4);
    libraries_.addLibrary(urlOf(added));
    quillo::testing::FinalCutProProcess application(dir_.path(), {qPath(live / "Day 1/CurrentVersion.fcpevent")});
    ASSERT_TRUE(application.isReady());
    auto extension = connectExtension();

    search_.close();
    routine_.start();
    ASSERT_TRUE(waitUntil([&] { return extension->lists.size() == 1; }));
    EXPECT_EQ(search_.passes(), 1);  // still held
    EXPECT_FALSE(routine_.isSearching());
    EXPECT_TRUE(libraries_.watchedLibraries()[0]->isLoaded());
    EXPECT_EQ(index_.items().size(), 1u);
    EXPECT_EQ(extension->lists[0].size(), 1u);

    search_.open();
    ASSERT_TRUE(waitUntil([&] { return extension->lists.size() == 2; }));
    EXPECT_EQ(libraries_.watchedLibraries()[0]->url(), urlOf(live));
    EXPECT_EQ(extension->lists[1].size(), 4u);
    EXPECT_EQ(index_.items().size(), 4u);
}

// A library that did not answer is not marked loaded: the refresh ends, the others are loaded, and it
// carries the error until a refresh reads it again.
TEST_F(RefreshRoutineTest, ALibraryThatDidNotAnswerIsMarkedWithAnError) {
    const fs::path hung = watchBeside("QuilloHung", "QuilloAnswering");
    IndexController index(std::chrono::milliseconds(1000));
    RefreshRoutine routine(libraries_, index, locator_, server_);

    {
        quillo::testing::LeaseGate gate(hung / "Day 1/CurrentVersion.fcpevent");
        ASSERT_TRUE(awaitFuture(routine.refreshAndMarkLoaded()));
        expectMarked(index, QString::fromUtf8(RefreshRoutine::kNotAnsweringMessage), "while it does not answer");
    }
    ASSERT_TRUE(waitUntil([] { return LibraryReadWatch::readsLeftRunning() == 0; }));
    ASSERT_TRUE(awaitFuture(routine.refreshAndMarkLoaded()));
    expectMarked(index, std::nullopt, "once it answers");
}

// A bundle that is gone (deleted, its disk unmounted) is marked missing instead of loaded, the others
// as before; once it is back, the next refresh loads it again.
TEST_F(RefreshRoutineTest, ALibraryWhoseBundleIsGoneIsMarkedMissingUntilItIsBack) {
    const fs::path gone = watchBeside("QuilloGone", "QuilloStaying");
    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    ASSERT_TRUE(libraries_.watchedLibraries()[0]->isLoaded());

    const fs::path away = gone.parent_path() / "away";
    fs::rename(gone, away);
    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    expectMarked(index_, QString::fromUtf8(RefreshRoutine::kMissingMessage), "while it is gone");

    fs::rename(away, gone);
    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    expectMarked(index_, std::nullopt, "once it is back");
}

// An event that no read could see whole (its write under way, no room in the temporary folder for
// the copy it would be read from) is no library loaded: the library is marked naming the event and
// the true cause, and the event keeps its to-dos of the refresh before. Once it reads whole, the mark
// goes.
TEST_F(RefreshRoutineTest, AnEventNotReadWholeMarksItsLibraryWithTheCause) {
    const fs::path written = watchBeside("QuilloWritten", "QuilloQuiet");
    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    const TodoItems before = index_.items();
    ASSERT_EQ(before.size(), 5u);

    quillo::testing::EditorWrite write(written / "Day 1/CurrentVersion.fcpevent",
                                       quillo::testing::EditorWrite::kRewriteAllRows);
    {
        quillo::testing::SmallFileSystem full(quillo::testing::SmallFileSystem::Kind::tmpfs, 1 << 20);
        if (!full.isMounted()) GTEST_SKIP() << full.error();
        full.fill(0);
        const quillo::testing::TemporaryFolderAt noRoom(full.path());
        ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
        expectMarked(index_,
                     QStringLiteral("The event “Day 1” could not be read whole: the temporary folder %1 has no "
                                    "room for a copy of it.\nIt keeps what the refresh before read of it.")
                         .arg(qPath(full.path())),
                     "with no room for a copy", before.size());
        EXPECT_EQ(index_.items(), before);
    }
    write.commit();
    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    expectMarked(index_, std::nullopt, "once it reads whole");
}

// A refresh whose reads fail for a reason of ours (no thread can be made: the process is at its
// user's process limit) is not taken for a loaded one: each library is marked with the reason, the
// index says what failed, and the list stays as it was; the next refresh that reads them clears it.
TEST_F(RefreshRoutineTest, ARefreshWhoseReadsFailMarksItsLibrariesWithTheReason) {
    watchBeside("QuilloFailing", "QuilloFailingToo");
    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    const TodoItems before = index_.items();
    ASSERT_EQ(before.size(), 5u);
    // Qt's pool keeps the threads it has; only the reads' own threads are made during the refresh.
    keepThreads(*QThreadPool::globalInstance(), std::min(4, QThreadPool::globalInstance()->maxThreadCount()));
    {
        const quillo::testing::NoNewThreads limit;
        ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    }
    const QString failed = QString::fromUtf8(RefreshRoutine::kFailedMessage) + QLatin1Char(' ');
    for (const auto* library : libraries_.watchedLibraries()) {
        SCOPED_TRACE(library->name().toStdString());
        EXPECT_FALSE(library->isLoaded());
        ASSERT_TRUE(library->errorMessage());
        EXPECT_TRUE(library->errorMessage()->startsWith(failed)) << library->errorMessage()->toStdString();
        EXPECT_GT(library->errorMessage()->size(), failed.size());
    }
    ASSERT_TRUE(index_.lastRefreshError());
    EXPECT_TRUE(index_.lastRefreshError()->contains(QStringLiteral("“QuilloFailing” could not be read: ")));
    EXPECT_TRUE(index_.lastRefreshError()->contains(QStringLiteral("“QuilloFailingToo” could not be read: ")));
    EXPECT_EQ(index_.items(), before);

    ASSERT_TRUE(awaitFuture(routine_.refreshAndMarkLoaded()));
    for (const auto* library : libraries_.watchedLibraries()) {
        EXPECT_TRUE(library->isLoaded());
        EXPECT_EQ(library->errorMessage(), std::nullopt);
    }
    EXPECT_EQ(index_.lastRefreshError(), std::nullopt);
    EXPECT_EQ(index_.items(), before);
}
