#include "QuilloToDoKit/QuilloToDoScan/LibraryStructure.h"

#include "QuilloToDoKit/QuilloToDoScan/ReadProgress.h"

#include "BrimlockCore/Database/DamagedStore.h"
#include "BrimlockCore/Database/LibraryScanner.h"
#include "BrimlockCore/Database/ReadTicks.h"
#include "BrimlockCore/Database/StoreSnapshot.h"

#include "BrimlockCore/Database/StoreSnapshotShelf.h"

#include <algorithm>

namespace quillo::LibraryStructureScanner {

namespace {

const SidebarEvent* eventBefore(const std::vector<SidebarLibrary>& previous, const std::string& bookmarkID,
                                const std::string& name) {
    const auto library = std::find_if(previous.begin(), previous.end(),
                                      [&](const SidebarLibrary& entry) { return entry.bookmarkID == bookmarkID; });
    if (library == previous.end()) return nullptr;
    const auto event = std::find_if(library->events.begin(), library->events.end(),
                                    [&](const SidebarEvent& entry) { return entry.name == name; });
    return event == library->events.end() ? nullptr : &*event;
}

}  // namespace

std::vector<SidebarLibrary> structure(const std::vector<ScannedLibrarySource>& sources,
                                      const std::vector<SidebarLibrary>& previous,
                                      std::vector<EventNotReadWhole>* notReadWhole) {
    std::vector<SidebarLibrary> libraries;
    libraries.reserve(sources.size());
    for (const auto& source : sources) {
        if (auto library = libraryStructure(source, previous, nullptr, notReadWhole))
            libraries.push_back(std::move(*library));
    }
    return libraries;
}

std::optional<SidebarLibrary> libraryStructure(const ScannedLibrarySource& source,
                                               const std::vector<SidebarLibrary>& previous, ReadProgress* progress,
                                               std::vector<EventNotReadWhole>* notReadWhole,
                                               brimlock::StoreSnapshotShelf* shelf) {
    const brimlock::ReadTicks ticks(ReadProgress::ticking(progress));
    brimlock::FCPLibrary library;
    // A library that cannot be listed gets no entry at all.
    const bool listed =
        brimlock::whenStoreReadable([&] { library = brimlock::LibraryScanner::listEvents(source.url); });
    ReadProgress::tick(progress);
    if (!listed) return std::nullopt;
    SidebarLibrary sidebarLibrary{source.bookmarkID, source.name, {}};
    sidebarLibrary.events.reserve(library.events.size());
    for (const auto& event : library.events) {
        SidebarEvent sidebarEvent{source.name, event.name, {}};
        std::vector<brimlock::FCPTimelineInfo> timelines;
        brimlock::StoreSnapshot::Failure failure;
        const bool whole = brimlock::StoreSnapshot::readWhole(
            event.databaseURL,
            [&](const std::filesystem::path& store) { timelines = brimlock::LibraryScanner::timelinesOf(store); },
            brimlock::StoreVersion::kReadAttempts, &failure, shelf);
        if (whole) {
            sidebarEvent.timelines.reserve(timelines.size());
            for (const auto& timeline : timelines) sidebarEvent.timelines.push_back({timeline.id, timeline.name});
        } else {
            if (const auto* before = eventBefore(previous, source.bookmarkID, event.name))
                sidebarEvent.timelines = before->timelines;
            if (notReadWhole != nullptr) notReadWhole->push_back({source.name, event.name, failure.reason()});
        }
        sidebarLibrary.events.push_back(std::move(sidebarEvent));
        ReadProgress::tick(progress);
    }
    return sidebarLibrary;
}

}  // namespace quillo::LibraryStructureScanner
