#pragma once

#include "QuilloToDoKit/QuilloToDoModel/TodoItem.h"
#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"
#include "QuilloToDoKit/QuilloToDoScan/LibraryStructure.h"
#include "QuilloToDoKit/QuilloToDoScan/ScannedLibrarySource.h"
#include "QuilloToDoKit/QuilloToDoScan/TodoScanner.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillo {

using TodoItems = std::vector<TodoItem>;
using SidebarStructure = std::vector<SidebarLibrary>;

// The index the window shows: every to-do item of the watched libraries and the sidebar structure,
// rebuilt off the main thread on request. Main thread only; the scans run elsewhere and only their
// results are assigned here.
//
// The libraries are read side by side, each under a LibraryReadWatch: a library whose reading stops
// answering (a share that hangs) is given up on once it has made no progress for the stall limit, and
// the refresh ends without it. It delays only itself: once the others are read and it has made no
// progress for kQuietLimit, what was read is published (partlyPublished()), and again once it has
// answered or been given up on. Such a library keeps its structure and items of the
// refresh before (none when there was none) and is named by librariesNotAnswering(). So does a library
// whose read failed for a reason of ours (a thread that cannot be made), named by librariesFailed()
// and told in lastRefreshError.
class IndexController : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillo::TodoItems items READ items NOTIFY itemsChanged)
    Q_PROPERTY(quillo::SidebarStructure structure READ structure NOTIFY structureChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(std::optional<QString> lastRefreshError READ lastRefreshError NOTIFY lastRefreshErrorChanged)
    Q_PROPERTY(std::optional<QDateTime> lastRefreshDate READ lastRefreshDate NOTIFY lastRefreshDateChanged)

public:
    explicit IndexController(QObject* parent = nullptr)
        : IndexController(LibraryReadWatch::kDefaultStallLimit, parent) {}
    explicit IndexController(std::chrono::milliseconds stallLimit, QObject* parent = nullptr);
    // Gives up on the reads under way instead of waiting for a library that stopped answering.
    ~IndexController() override;

    // In the scanner's order. Notifies only when a refresh brings a list that differs. Pointers into
    // a list stay valid until the itemsChanged that replaces it has returned: whoever keeps them
    // takes the new list there.
    const TodoItems& items() const noexcept { return *items_; }
    // The same list, shared with holders that read it off the main thread (the filter controller also
    // tells lists apart by it). Whoever lets go of it last frees it, which takes milliseconds: not the
    // main thread.
    std::shared_ptr<const TodoItems> sharedItems() const noexcept { return items_; }
    // Notifies at every refresh that reaches it, equal or not.
    const SidebarStructure& structure() const noexcept { return structure_; }
    // True while any refresh with libraries is under way (one held back is not, until let through).
    bool isRefreshing() const noexcept { return refreshesUnderWay_ > 0; }
    // What failed in the refresh that published last, a line per library whose read failed; absent
    // when none did.
    const std::optional<QString>& lastRefreshError() const noexcept { return lastRefreshError_; }
    // When the newest refresh with libraries published its items.
    const std::optional<QDateTime>& lastRefreshDate() const noexcept { return lastRefreshDate_; }
    // The bookmark ids of the libraries that did not answer in the refresh that published last.
    const std::set<std::string>& librariesNotAnswering() const noexcept { return librariesNotAnswering_; }
    // The bookmark ids of the libraries whose bundle was not there (deleted, moved, its disk not
    // mounted) in the refresh that published last; such a library has no items and no events.
    const std::set<std::string>& librariesMissing() const noexcept { return librariesMissing_; }
    // Why a library's read failed, by its bookmark id, in the refresh that published last.
    struct Failure {
        std::string libraryName;
        std::string reason;
    };
    using Failures = std::map<std::string, Failure>;
    const Failures& librariesFailed() const noexcept { return librariesFailed_; }
    // The bookmark ids of the libraries still being read after the newest refresh published what the
    // others gave: each keeps its structure and items of the refresh before until it publishes again.
    const std::set<std::string>& librariesStillReading() const noexcept { return librariesStillReading_; }
    // How long a library's read may make no progress before the others are published without it.
    static constexpr std::chrono::milliseconds kQuietLimit{1000};
    // The events that no read saw one whole version of, by their library's bookmark id, in the
    // refresh that published last: each keeps its structure and items of the refresh before.
    using EventsNotReadWhole = std::map<std::string, std::vector<EventNotReadWhole>>;
    const EventsNotReadWhole& librariesNotReadWhole() const noexcept { return librariesNotReadWhole_; }

    // Rebuilds the index from `libraries`: the structure first (published before the items), then
    // the items, then the date. With no libraries it only empties the items and the structure, at
    // once. Only the newest refresh publishes: one started earlier that ends later changes nothing,
    // so a removed library never comes back with a slow scan, and one overtaken before its items are
    // read reads none. The structure is read at once, but nothing is published before `publishAfter`
    // has finished: whoever starts a refresh ahead of knowing it is wanted supersedes it by then if
    // it is not. Such a held refresh reads its items at once as well; any other reads them once its
    // structure is published. The future finishes once the refresh has published (or been
    // superseded and let go of what it read); it never fails.
    QFuture<void> refresh(std::vector<ScannedLibrarySource> libraries,
                          QFuture<void> publishAfter = QtFuture::makeReadyFuture());

    // What a changed list needs made off the main thread before it is published, so that the
    // handlers of itemsChanged find it made; the list is published once the future has finished.
    using Preparation = std::function<QFuture<void>(const std::shared_ptr<const TodoItems>&)>;
    void setPreparation(Preparation preparation) { preparation_ = std::move(preparation); }

signals:
    void itemsChanged();
    void structureChanged();
    void isRefreshingChanged();
    void lastRefreshErrorChanged();
    void lastRefreshDateChanged();
    // The newest refresh published what it has read while librariesStillReading() are still read.
    void partlyPublished();

private:
    struct Late;
    struct LateRead;
    struct ScanResult {
        // Qt's future chain copies a result and frees the copies on whichever thread lets go last,
        // often the main one: the lists travel in one box that the main thread empties, so that no
        // copy keeps a list alive.
        struct Lists {
            std::shared_ptr<const TodoItems> items;
            std::shared_ptr<const TodoItems> compared;  // the list current when the scan began
        };
        std::shared_ptr<Lists> lists;  // none when the items were not read
        bool equalsCompared = false;
        std::set<std::string> notAnswering;  // bookmark ids, for the structure and the items
        std::set<std::string> missing;       // bookmark ids, as the structure found them
        Failures failed;                     // for the structure and the items
        EventsNotReadWhole notReadWhole;     // for the structure and the items
        std::shared_ptr<Late> late;          // the libraries still being read
    };

    // On the scan pool: nothing when `refresh` is no longer the newest once the scanner is free.
    QFuture<ScanResult> readItems(quint64 refresh, std::shared_ptr<const std::vector<ScannedLibrarySource>> sources,
                                  std::shared_ptr<brimlock::StoreSnapshotShelf> shelf,
                                  std::set<std::string> lateStructures);
    // The late libraries waited for until each answers or is given up on, then published.
    QFuture<void> readLate(quint64 refresh, std::shared_ptr<const std::vector<ScannedLibrarySource>> sources,
                           std::shared_ptr<brimlock::StoreSnapshotShelf> shelf, std::shared_ptr<Late> late);
    static LateRead readLateLibraries(LibraryReadWatch& watch, const std::shared_ptr<const TodoScanner>& scanner,
                                      const std::vector<ScannedLibrarySource>& sources,
                                      const std::shared_ptr<brimlock::StoreSnapshotShelf>& shelf, Late& late,
                                      const std::shared_ptr<const TodoItems>& published);
    void publishLate(quint64 refresh, LateRead read);
    void publishItems(quint64 refresh, ScanResult result);
    void setItems(std::shared_ptr<const TodoItems> items);
    void setStructure(SidebarStructure structure);
    void failRefresh(quint64 refresh, const std::vector<ScannedLibrarySource>& sources, const std::string& reason);
    static std::optional<QString> failuresText(const Failures& failures);
    void setLastRefreshError(std::optional<QString> error);
    void startRefresh();
    void finishRefresh();
    void release(std::shared_ptr<const TodoItems> items);

    // Shared with the reads, which may outlive the controller on a library that stopped answering.
    std::shared_ptr<const TodoScanner> scanner_;  // on every core but one: the main thread keeps its own
    std::shared_ptr<LibraryReadWatch> watch_;
    const std::chrono::milliseconds quietLimit_;
    std::shared_ptr<const TodoItems> items_;
    Preparation preparation_;
    SidebarStructure structure_;
    int refreshesUnderWay_ = 0;
    std::optional<QString> lastRefreshError_;
    std::optional<QDateTime> lastRefreshDate_;
    std::set<std::string> librariesNotAnswering_;
    std::set<std::string> librariesMissing_;
    Failures librariesFailed_;
    EventsNotReadWhole librariesNotReadWhole_;
    std::set<std::string> librariesStillReading_;
    std::atomic<quint64> newestRefresh_ = 0;  // written on the main thread, read by the scans too
    // Scans run one at a time, like calls on an actor; declared last so that it is destroyed (and
    // waits for a running scan, whose waits on the watch end with it) before what that scan uses.
    QThreadPool scanPool_;
};

}  // namespace quillo
