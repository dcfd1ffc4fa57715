#include "QuilloToDo/Controllers/PostlabLibraryLocator.h"

#include "AwaitFuture.h"
#include "Platform/QtBridge/QtText.h"
#include "testing/FinalCutProProcess.h"
#include "testing/Gate.h"
#include "testing/HangingMount.h"
#include "testing/LibraryBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;
using namespace quillo;
using quillo::testing::FinalCutProProcess;
using quillo::testing::Gate;
using quillo::testing::HangingMount;
using quillo::testing::LibraryBuilder;
using quillo::testing::TemporaryDirectory;

namespace {

QString qPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }
QUrl urlOf(const fs::path& path) { return QUrl::fromLocalFile(qPath(path)); }

// Names no parallel test uses, so that another stand-in's bundles never match.
QString uniqueName(const QString& name) {
    return name + u' ' + QString::fromStdString(platform::UUID::random().uuidString().substr(0, 8));
}

fs::path bundle(const fs::path& directory, const QString& name) {
    fs::create_directories(directory);
    LibraryBuilder library(directory, name.toStdString());
    library.event("Day 1");
    return library.finish();
}

QString eventDatabase(const fs::path& bundle) { return qPath(bundle / "Day 1/CurrentVersion.fcpevent"); }

void runEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until `done` holds; false after a generous limit.
template <class Condition>
bool runEventsUntil(Condition done, int limitMs = 30'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// How many processes of this test named `command` (their /proc/<pid>/comm) are alive or not yet reaped.
int childrenNamed(const std::string& command) {
    int children = 0;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid …": the name may hold spaces and parentheses, the last ")" ends it.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        const long parent = std::strtol(line.c_str() + close + 4, nullptr, 10);
        if (name == command && parent == ::getpid()) ++children;
    }
    return children;
}

}  // namespace

TEST(PostlabLibraryLocator, FindsTheFirstLiveBundleOfEachWatchedName) {
    TemporaryDirectory dir;
    const QString spot = uniqueName("Spot Ü ✂");
    const QString cut = uniqueName("Cut");
    const QString unwatched = uniqueName("Other");
    const fs::path deletedSpot = bundle(dir.path() / "deleted", spot);
    const fs::path sharedSpot = bundle(dir.path() / "Shared Drive", spot);
    const fs::path localSpot = bundle(dir.path() / "local", spot);
    const fs::path cutBundle = bundle(dir.path() / "local", cut);
    const fs::path lowerCut = bundle(dir.path() / "lower", cut.toLower());
    const fs::path other = bundle(dir.path() / "local", unwatched);
    const QString latin = uniqueName("Latin");
    const fs::path latinBundle = bundle(dir.path() / "Cafe", latin);
    FinalCutProProcess application(
        dir.path(),
        {eventDatabase(latinBundle), eventDatabase(deletedSpot), qPath(cutBundle / "CurrentVersion.flexolibrary"),
         eventDatabase(lowerCut), eventDatabase(sharedSpot), eventDatabase(other), eventDatabase(localSpot),
         eventDatabase(cutBundle)});
    ASSERT_TRUE(application.isReady());
    fs::remove_all(deletedSpot);  // still open: lsof lists it with " (deleted)"
    // Still open under a folder whose name is not UTF-8: found with its path's bytes, and the others too.
    fs::rename(dir.path() / "Cafe", dir.path() / "Caf\xE9");

    const auto located = PostlabLibraryLocator::findOpenLibraries({spot, cut, latin});
    EXPECT_EQ(located, (QList<LocatedLibrary>{
                           {latin, platform::toFileURL(dir.path() / "Caf\xE9" / (latin.toStdString() + ".fcpbundle"))},
                           {cut, urlOf(cutBundle)},
                           {spot, urlOf(sharedSpot)}}));
    EXPECT_TRUE(PostlabLibraryLocator::findOpenLibraries({uniqueName("Absent")}).isEmpty());
}

TEST(PostlabLibraryLocator, PollsWithTheNamesAndCallbackOfEachMoment) {
    TemporaryDirectory dir;
    const QString name = uniqueName("Spot");
    const fs::path spot = bundle(dir.path() / "Shared", name);
    FinalCutProProcess application(dir.path(), {eventDatabase(spot)});
    ASSERT_TRUE(application.isReady());
    std::atomic<int> runs = 0;
    PostlabLibraryLocator locator(nullptr, [&](const QSet<QString>& names) {
        ++runs;
        return PostlabLibraryLocator::findOpenLibraries(names);
    });
    QList<LocatedLibrary> first;
    QList<LocatedLibrary> second;
    locator.setOnLocated([&](const QString& found, const QUrl& url) { first.append({found, url}); });

    // Without watched names nothing is searched.
    locator.startPolling(0.02);
    EXPECT_TRUE(locator.isPolling());
    runEventsFor(300);
    EXPECT_EQ(runs, 0);

    locator.setWatchedNames({name});
    ASSERT_TRUE(runEventsUntil([&] { return !first.isEmpty(); }));
    EXPECT_EQ(first.front(), (LocatedLibrary{name, urlOf(spot)}));
    locator.setOnLocated([&](const QString& found, const QUrl& url) { second.append({found, url}); });
    const auto reportsBefore = first.size();
    ASSERT_TRUE(runEventsUntil([&] { return !second.isEmpty(); }));
    EXPECT_EQ(first.size(), reportsBefore);

    // A new start ends the running loop: with an hour's interval, at most the old loop's search under
    // way and the new loop's first one run from here on.
    const int runsBefore = runs;
    locator.startPolling(3600);
    runEventsFor(600);
    EXPECT_LE(runs, runsBefore + 2);
    const int runsAfter = runs;
    runEventsFor(300);
    EXPECT_EQ(runs, runsAfter);
}

// A search held up (a stand-in that waits for a go) is never joined by a second one: the poll loop
// waits for it, and every request meanwhile, from the window's refresh or a new loop, shares the one
// search queued after it, made with the names of when it starts.
TEST(PostlabLibraryLocator, RunsOneSearchAtATime) {
    Gate held;
    held.close();
    std::mutex mutex;
    std::vector<QSet<QString>> searched;
    PostlabLibraryLocator locator(nullptr, [&](const QSet<QString>& names) {
        {
            std::lock_guard lock(mutex);
            searched.push_back(names);
        }
        held.pass();
        return QList<LocatedLibrary>{};
    });
    locator.setWatchedNames({"Spot"});
    locator.startPolling(0.02);
    ASSERT_TRUE(runEventsUntil([&] { return held.passes() == 1; }));

    const auto fromRefresh = locator.locateOnce();
    locator.setWatchedNames({"Spot", "Cut"});
    const auto fromNextRefresh = locator.locateOnce();
    locator.startPolling(0.02);
    runEventsFor(400);  // twenty intervals
    EXPECT_EQ(held.passes(), 1);
    EXPECT_FALSE(fromRefresh.isFinished());

    held.open();
    ASSERT_TRUE(runEventsUntil([&] { return fromRefresh.isFinished() && fromNextRefresh.isFinished(); }));
    EXPECT_EQ(held.mostWaiting(), 1);
    std::lock_guard lock(mutex);
    ASSERT_GE(searched.size(), 2u);
    EXPECT_EQ(searched[1], (QSet<QString>{"Spot", "Cut"}));
}

// Final Cut Pro holding a library open on a share that stopped answering: the poll loop goes on
// finding it there, search after search, starts no lsof, and the main thread never waits.
TEST(PostlabLibraryLocator, PollsOnBesideAShareThatStoppedAnswering) {
    if (!HangingMount::isPossible()) GTEST_SKIP() << "/dev/fuse cannot be opened";
    TemporaryDirectory dir;
    const QString name = uniqueName("On The Share");
    const fs::path source = bundle(dir.path() / "share", name);
    HangingMount share(dir.path() / "share");
    ASSERT_TRUE(share.isMounted()) << share.error();
    const fs::path onShare = share.path() / source.filename();
    FinalCutProProcess application(dir.path(), {eventDatabase(onShare)});
    ASSERT_TRUE(application.isReady());
    share.hang();

    PostlabLibraryLocator locator;
    QList<LocatedLibrary> reports;
    locator.setOnLocated([&](const QString& found, const QUrl& url) { reports.append({found, url}); });
    locator.setWatchedNames({name});
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    int lsofSeen = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        lsofSeen += childrenNamed("lsof");
    });
    ticker.start(5);
    locator.startPolling(0.05);
    const bool polled = runEventsUntil([&] { return reports.size() >= 5; }, 20'000);
    ticker.stop();
    share.answer();
    ASSERT_TRUE(polled) << "the searches waited for the share";
    for (const auto& report : reports) EXPECT_EQ(report, (LocatedLibrary{name, urlOf(onShare)}));
    EXPECT_LT(longestGap, 300);
    EXPECT_EQ(lsofSeen, 0);
}
