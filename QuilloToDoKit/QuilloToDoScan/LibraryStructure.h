#pragma once

#include "QuilloToDoKit/QuilloToDoScan/EventNotReadWhole.h"
#include "QuilloToDoKit/QuilloToDoScan/ScannedLibrarySource.h"

#include <optional>
#include <string>
#include <vector>

namespace brimlock {
class StoreSnapshotShelf;
}  // namespace brimlock

namespace quillo {

class ReadProgress;

struct SidebarTimeline {
    std::string id;  // the same text as TodoItem::timelineID
    std::string name;
};

struct SidebarEvent {
    std::string libraryName;
    std::string name;  // nested event folders joined with " / "
    std::vector<SidebarTimeline> timelines;

    // Built from names, not from the bookmark: equally named events of two libraries with the same
    // name share an id.
    std::string id() const { return libraryName + "|" + name; }
};

struct SidebarLibrary {
    std::string bookmarkID;
    std::string name;  // the source's name, not the bundle's
    std::vector<SidebarEvent> events;

    const std::string& id() const noexcept { return bookmarkID; }
};

// The sidebar tree of the watched libraries. Opens each event database only to list its timelines;
// touches no shared state, so it may run on any thread. An event database is read as SQLite would
// read it (see brimlock::StoreSnapshot); one the editor wrote while it was read is read again a few
// times; one that never reads whole keeps its timelines in `previous` (its library's by bookmark, its
// event's by name), none without one.
namespace LibraryStructureScanner {

// One entry per source, in the given order, but for libraries that cannot be listed; never fails. The
// events that kept their timelines in `previous` go to `notReadWhole` where given.
std::vector<SidebarLibrary> structure(const std::vector<ScannedLibrarySource>& sources,
                                      const std::vector<SidebarLibrary>& previous = {},
                                      std::vector<EventNotReadWhole>* notReadWhole = nullptr);
// One source's entry, as structure() makes it; none for a library that cannot be listed. `progress`
// ticks as the library is listed and each of its events is read. Private copies come from `shelf`
// where given, shared with the items' read of the same refresh.
std::optional<SidebarLibrary> libraryStructure(const ScannedLibrarySource& source,
                                               const std::vector<SidebarLibrary>& previous,
                                               ReadProgress* progress = nullptr,
                                               std::vector<EventNotReadWhole>* notReadWhole = nullptr,
                                               brimlock::StoreSnapshotShelf* shelf = nullptr);

}  // namespace LibraryStructureScanner
}  // namespace quillo
