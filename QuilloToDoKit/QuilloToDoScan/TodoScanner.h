#pragma once

#include "QuilloToDoKit/QuilloToDoModel/TodoItem.h"
#include "QuilloToDoKit/QuilloToDoScan/EventNotReadWhole.h"
#include "QuilloToDoKit/QuilloToDoScan/ScannedLibrarySource.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brimlock {
class StoreSnapshotShelf;
}  // namespace brimlock

namespace quillo {

class ReadProgress;

// Turns every marker on every timeline of the watched libraries into a to-do item. Keeps nothing
// between scans: each call reads the bundles afresh, one resolver per timeline. Calls of scan() run
// one at a time, like an actor's.
//
// An event database is read as SQLite would read it (see brimlock::StoreSnapshot: beside a journal
// of a write not finished, or a write-ahead log, from a private copy). One the editor wrote while it
// was read is read again, alone, a few times; one that never reads whole keeps its items of the scan
// before, `previous`
// (those of its library's bookmark and its event name, in their order there), rather than show what a
// torn store gives: none when there were none.
class TodoScanner {
public:
    // Up to `maximumThreads` timelines are read at once (0 counts as 1), each thread on connections of
    // its own; the items come in the same order whatever the count.
    explicit TodoScanner(unsigned maximumThreads = defaultThreads());

    // Every core but one, which stays free for the thread that waits on the scan (a window's main
    // thread); 1 on a machine of one or two cores.
    static unsigned defaultThreads() noexcept;

    // Library after library in the given order; a library, event or timeline that cannot be read adds
    // nothing. The events that kept their items of the scan before go to `notReadWhole` where given.
    // Throws only what is no damaged store (a thread that cannot be made).
    std::vector<TodoItem> scan(const std::vector<ScannedLibrarySource>& libraries,
                               const std::vector<TodoItem>& previous = {},
                               std::vector<EventNotReadWhole>* notReadWhole = nullptr);
    // One library's items, as scan() gives them. Not serialised with other calls; `progress` ticks as
    // the library is listed and each of its events and timelines is read. Private copies come from
    // `shelf` where given, shared with the structure's read of the same refresh.
    std::vector<TodoItem> scanLibrary(const ScannedLibrarySource& library, const std::vector<TodoItem>& previous,
                                      ReadProgress* progress = nullptr,
                                      std::vector<EventNotReadWhole>* notReadWhole = nullptr,
                                      brimlock::StoreSnapshotShelf* shelf = nullptr) const;

    // The stable id of a marker: the first 16 bytes of SHA-256 over the UTF-8 of
    // "<library name>|<timeline id>|<marker key>", plus "|<k>" for the k-th (k >= 2) occurrence of one
    // marker in one timeline, which a compound clip used twice produces.
    static platform::UUID itemID(std::string_view libraryName, std::string_view timelineID, std::int64_t markerPK,
                                 int occurrence = 1);

private:
    std::vector<TodoItem> scanLibraries(std::span<const ScannedLibrarySource> libraries,
                                        const std::vector<TodoItem>& previous, ReadProgress* progress,
                                        std::vector<EventNotReadWhole>* notReadWhole,
                                        brimlock::StoreSnapshotShelf* shelf) const;

    unsigned maximumThreads_;
    std::mutex scanning_;
};

}  // namespace quillo
