#include "QuilloToDo/Controllers/IndexController.h"

#include "Platform/Bookmark/Bookmark.h"

#include "BrimlockCore/Database/StoreSnapshotShelf.h"

#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <utility>

namespace quillo {

namespace {

using Shelf = brimlock::StoreSnapshotShelf;

// What one library's reads found: its structure (none when it cannot be listed), its items.
struct StructureFound {
    std::optional<SidebarLibrary> library;
    bool missing = false;
    std::vector<EventNotReadWhole> notReadWhole;
};
struct ItemsFound {
    TodoItems items;
    std::vector<EventNotReadWhole> notReadWhole;
};

// A library whose read had gone quiet when the refresh published what the others gave: its
// structure's read, or its items' (its structure then answered), goes on and is waited for after.
struct LateLibrary {
    ScannedLibrarySource source;
    std::shared_ptr<LibraryReadWatch::Read> structureRead;
    std::shared_ptr<StructureFound> structure;
    std::shared_ptr<LibraryReadWatch::Read> itemsRead;
    std::shared_ptr<ItemsFound> items;
};
using LateLibraries = std::vector<LateLibrary>;

// What went wrong with the libraries a read reached, by bookmark id.
struct LibraryMarks {
    std::set<std::string> notAnswering;
    std::set<std::string> missing;
    IndexController::Failures failed;
    IndexController::EventsNotReadWhole notReadWhole;
};

struct StructureRead {
    SidebarStructure structure;
    LibraryMarks marks;
    LateLibraries late;
};

struct ItemsRead {
    TodoItems items;
    LibraryMarks marks;
    LateLibraries late;
};

// The events of `found` into `into`, by library, each event once.
void addEventsNotReadWhole(IndexController::EventsNotReadWhole& into, const std::string& bookmarkID,
                           const std::vector<EventNotReadWhole>& found) {
    auto& events = into[bookmarkID];
    for (const auto& event : found) {
        const bool known = std::any_of(events.begin(), events.end(), [&](const EventNotReadWhole& other) {
            return other.eventName == event.eventName;
        });
        if (!known) events.push_back(event);
    }
    if (events.empty()) into.erase(bookmarkID);
}

// What `step` of a read of `source` under the watch returned; nothing, with what went wrong in
// `failed`, when it threw: a fault of ours (a thread that cannot be made), never a damaged library,
// which reads as less.
template <class Step>
auto resultOrFailed(const ScannedLibrarySource& source, IndexController::Failures& failed, Step&& step)
    -> std::optional<decltype(step())> {
    try {
        return std::forward<Step>(step)();
    } catch (const std::exception& failure) {
        failed[source.bookmarkID] = {source.name, failure.what()};
    } catch (...) {
        failed[source.bookmarkID] = {source.name, "unknown failure"};
    }
    return std::nullopt;
}

using Outcome = LibraryReadWatch::Outcome;

// Waits for `read` (none: refused at once, as a library that does not answer).
std::optional<Outcome> waitFor(LibraryReadWatch& watch, const ScannedLibrarySource& source,
                               const std::shared_ptr<LibraryReadWatch::Read>& read, IndexController::Failures& failed,
                               std::optional<std::chrono::milliseconds> quietLimit = std::nullopt) {
    if (!read) return Outcome::notAnswered;
    return resultOrFailed(source, failed, [&] { return watch.wait(read, quietLimit); });
}

std::shared_ptr<LibraryReadWatch::Read> startStructure(LibraryReadWatch& watch, const ScannedLibrarySource& source,
                                                       const std::shared_ptr<const SidebarStructure>& previous,
                                                       const std::shared_ptr<Shelf>& shelf,
                                                       const std::shared_ptr<StructureFound>& found) {
    // Looked for under the watch too: on a share that hangs, even that waits.
    return watch.start(source.url, [source, previous, shelf, found](ReadProgress& progress) {
        // One that cannot be read is as good as gone: nothing of it can be shown.
        found->missing = !platform::Bookmark::startAccessing(source.url);
        found->library =
            LibraryStructureScanner::libraryStructure(source, *previous, &progress, &found->notReadWhole, shelf.get());
    });
}

std::shared_ptr<LibraryReadWatch::Read> startItems(LibraryReadWatch& watch,
                                                   const std::shared_ptr<const TodoScanner>& scanner,
                                                   const ScannedLibrarySource& source,
                                                   const std::shared_ptr<const TodoItems>& previous,
                                                   const std::shared_ptr<Shelf>& shelf,
                                                   const std::shared_ptr<ItemsFound>& found) {
    return watch.start(source.url, [scanner, source, previous, shelf, found](ReadProgress& progress) {
        found->items = scanner->scanLibrary(source, *previous, &progress, &found->notReadWhole, shelf.get());
    });
}

// The library's entry of the refresh before, or a bare one, as a bundle that cannot be read is listed.
SidebarLibrary entryBefore(const SidebarStructure& previous, const ScannedLibrarySource& source) {
    const auto before = std::find_if(previous.begin(), previous.end(),
                                     [&](const SidebarLibrary& library) { return library.id() == source.bookmarkID; });
    return before != previous.end() ? *before : SidebarLibrary{source.bookmarkID, source.name, {}};
}

TodoItems itemsBefore(const TodoItems& previous, const std::string& bookmarkID) {
    TodoItems part;
    std::copy_if(previous.begin(), previous.end(), std::back_inserter(part),
                 [&](const TodoItem& item) { return item.libraryBookmarkID == bookmarkID; });
    part.shrink_to_fit();
    return part;
}

// The libraries' lists joined once, at their exact size: appending one list to another would double
// the room of the joined list, and the index keeps that room.
TodoItems joined(std::vector<TodoItems> parts) {
    const auto filled = [](const TodoItems& part) { return !part.empty(); };
    if (std::count_if(parts.begin(), parts.end(), filled) == 1)
        return std::move(*std::find_if(parts.begin(), parts.end(), filled));
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size();
    TodoItems items;
    items.reserve(total);
    for (auto& part : parts) {
        items.insert(items.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        TodoItems().swap(part);  // its room goes as soon as its items are moved
    }
    return items;
}

// The libraries side by side, each under the watch. Waited for until each has answered or gone
// `quietLimit` without progress: one still going then (a share that stopped answering, most often)
// is late, and waited for after the others are published. One that does not answer, whose read
// failed or that is late keeps its entry of the refresh before, or is listed bare.
StructureRead readStructure(LibraryReadWatch& watch, const std::vector<ScannedLibrarySource>& sources,
                            const std::shared_ptr<const SidebarStructure>& previous,
                            const std::shared_ptr<Shelf>& shelf, std::chrono::milliseconds quietLimit) {
    StructureRead read;
    std::vector<std::shared_ptr<StructureFound>> found;
    std::vector<std::optional<std::shared_ptr<LibraryReadWatch::Read>>> started;
    for (const auto& source : sources) {
        found.push_back(std::make_shared<StructureFound>());
        started.push_back(resultOrFailed(source, read.marks.failed,
                                         [&] { return startStructure(watch, source, previous, shelf, found.back()); }));
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto& source = sources[i];
        const auto outcome =
            started[i] ? waitFor(watch, source, *started[i], read.marks.failed, quietLimit) : std::nullopt;
        if (outcome == Outcome::answered) {
            if (found[i]->missing) read.marks.missing.insert(source.bookmarkID);
            addEventsNotReadWhole(read.marks.notReadWhole, source.bookmarkID, found[i]->notReadWhole);
            if (found[i]->library) read.structure.push_back(std::move(*found[i]->library));
            continue;
        }
        if (outcome == Outcome::quiet) read.late.push_back({source, *started[i], found[i], nullptr, nullptr});
        if (outcome == Outcome::notAnswered) read.marks.notAnswering.insert(source.bookmarkID);
        read.structure.push_back(entryBefore(*previous, source));
    }
    return read;
}

// The libraries side by side, each under the watch, but for those in `late`, whose structure is still
// being read; waited for as readStructure() waits. One that does not answer, whose read failed or
// that is late keeps its items of the refresh before.
ItemsRead readItemsOf(LibraryReadWatch& watch, const std::shared_ptr<const TodoScanner>& scanner,
                      const std::vector<ScannedLibrarySource>& sources,
                      const std::shared_ptr<const TodoItems>& previous, const std::shared_ptr<Shelf>& shelf,
                      std::chrono::milliseconds quietLimit, const std::set<std::string>& late) {
    ItemsRead read;
    std::vector<std::shared_ptr<ItemsFound>> found;
    std::vector<std::optional<std::shared_ptr<LibraryReadWatch::Read>>> started;
    for (const auto& source : sources) {
        found.push_back(std::make_shared<ItemsFound>());
        if (late.contains(source.bookmarkID)) {
            started.emplace_back(nullptr);
            continue;
        }
        started.push_back(resultOrFailed(source, read.marks.failed, [&] {
            return startItems(watch, scanner, source, previous, shelf, found.back());
        }));
    }
    std::vector<TodoItems> parts;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto& source = sources[i];
        TodoItems& part = parts.emplace_back();
        if (late.contains(source.bookmarkID)) {
            part = itemsBefore(*previous, source.bookmarkID);
            continue;
        }
        const auto outcome =
            started[i] ? waitFor(watch, source, *started[i], read.marks.failed, quietLimit) : std::nullopt;
        if (outcome == Outcome::answered) {
            part = std::move(found[i]->items);
            addEventsNotReadWhole(read.marks.notReadWhole, source.bookmarkID, found[i]->notReadWhole);
            continue;
        }
        if (outcome == Outcome::quiet) read.late.push_back({source, nullptr, nullptr, *started[i], found[i]});
        if (outcome == Outcome::notAnswered) read.marks.notAnswering.insert(source.bookmarkID);
        part = itemsBefore(*previous, source.bookmarkID);
    }
    read.items = joined(std::move(parts));
    return read;
}

}  // namespace

struct IndexController::Late {
    LateLibraries libraries;
};

struct IndexController::LateRead {
    std::set<std::string> libraries;  // the late ones, by bookmark id
    // Their structure where it was read now: none for a library that cannot be listed.
    std::vector<std::pair<std::string, std::optional<SidebarLibrary>>> entries;
    // The list published before with their items read now; none when no items were read.
    std::shared_ptr<const TodoItems> items;
    LibraryMarks marks;
};

IndexController::LateRead IndexController::readLateLibraries(LibraryReadWatch& watch,
                                                             const std::shared_ptr<const TodoScanner>& scanner,
                                                             const std::vector<ScannedLibrarySource>& sources,
                                                             const std::shared_ptr<Shelf>& shelf, Late& late,
                                                             const std::shared_ptr<const TodoItems>& published) {
    LateRead read;
    std::map<std::string, TodoItems> parts;
    for (auto& library : late.libraries) {
        const ScannedLibrarySource& source = library.source;
        read.libraries.insert(source.bookmarkID);
        auto& failed = read.marks.failed;
        if (library.structureRead) {
            const auto outcome = waitFor(watch, source, library.structureRead, failed);
            if (outcome != Outcome::answered) {
                if (outcome == Outcome::notAnswered) read.marks.notAnswering.insert(source.bookmarkID);
                if (library.itemsRead) waitFor(watch, source, library.itemsRead, failed);
                continue;
            }
            if (library.structure->missing) read.marks.missing.insert(source.bookmarkID);
            addEventsNotReadWhole(read.marks.notReadWhole, source.bookmarkID, library.structure->notReadWhole);
            read.entries.emplace_back(source.bookmarkID, std::move(library.structure->library));
            if (!library.itemsRead) {
                library.items = std::make_shared<ItemsFound>();
                library.itemsRead = resultOrFailed(source, failed, [&] {
                                        return startItems(watch, scanner, source, published, shelf, library.items);
                                    }).value_or(nullptr);
                if (failed.contains(source.bookmarkID)) continue;
            }
        }
        const auto outcome = waitFor(watch, source, library.itemsRead, failed);
        if (outcome == Outcome::answered) {
            parts[source.bookmarkID] = std::move(library.items->items);
            addEventsNotReadWhole(read.marks.notReadWhole, source.bookmarkID, library.items->notReadWhole);
        } else if (outcome == Outcome::notAnswered) {
            read.marks.notAnswering.insert(source.bookmarkID);
        }
    }
    if (parts.empty()) return read;
    std::vector<TodoItems> all;
    for (const auto& source : sources) {
        const auto part = parts.find(source.bookmarkID);
        all.push_back(part != parts.end() ? std::move(part->second) : itemsBefore(*published, source.bookmarkID));
    }
    read.items = std::make_shared<const TodoItems>(joined(std::move(all)));
    return read;
}

IndexController::IndexController(std::chrono::milliseconds stallLimit, QObject* parent)
    : QObject(parent),
      scanner_(std::make_shared<const TodoScanner>()),
      watch_(std::make_shared<LibraryReadWatch>(stallLimit)),
      quietLimit_(std::min(kQuietLimit, stallLimit)),
      items_(std::make_shared<const TodoItems>()) {
    scanPool_.setMaxThreadCount(1);
}

IndexController::~IndexController() {
    // Quitting must not wait for a library that stopped answering: the waits end at once, and the
    // reads are left to their threads.
    watch_->abandon();
    scanPool_.waitForDone();
}

QFuture<void> IndexController::refresh(std::vector<ScannedLibrarySource> libraries, QFuture<void> publishAfter) {
    // Every refresh, the empty one too, supersedes the ones before it.
    const quint64 refresh = ++newestRefresh_;
    if (libraries.empty()) {
        librariesNotAnswering_.clear();
        librariesMissing_.clear();
        librariesFailed_.clear();
        librariesNotReadWhole_.clear();
        librariesStillReading_.clear();
        setLastRefreshError(std::nullopt);
        setItems(std::make_shared<const TodoItems>());
        setStructure({});
        return QtFuture::makeReadyFuture();
    }
    // A refresh held back is not under way for its observers until it is let through.
    const bool held = !publishAfter.isFinished();
    if (!held) startRefresh();

    auto sources = std::make_shared<const std::vector<ScannedLibrarySource>>(std::move(libraries));
    // An event that must be read from a private copy is copied once for both reads of the refresh.
    auto shelf = std::make_shared<Shelf>(2);
    // The structure is read at once, whether or not it may be published yet. A refresh held back
    // reads its items at once too, while its holder decides: it is seldom superseded.
    auto structureRead = QtConcurrent::run(
        [sources, watch = watch_, previous = std::make_shared<const SidebarStructure>(structure_), shelf,
         quiet = quietLimit_] { return readStructure(*watch, *sources, previous, shelf, quiet); });
    QFuture<ScanResult> itemsRead = held ? readItems(refresh, sources, shelf, {}) : QFuture<ScanResult>();
    // A gate that is cancelled lets the refresh through, so that each one started also finishes.
    return publishAfter.onCanceled([] {})
        .then(this,
              [this, held, structureRead] {
                  if (held) startRefresh();
                  return structureRead;
              })
        .unwrap()
        .then(this,
              [this, refresh, sources, itemsRead, shelf](StructureRead read) {
                  std::set<std::string> lateStructures;
                  for (const auto& library : read.late) lateStructures.insert(library.source.bookmarkID);
                  QFuture<ScanResult> items;
                  if (itemsRead.isValid()) {
                      items = itemsRead;
                  } else if (refresh != newestRefresh_) {
                      // Overtaken before its items were read: reading them would only delay the newer
                      // scan. Items already being read are awaited, to be let go off this thread.
                      items = QtFuture::makeReadyFuture(ScanResult{});
                  } else {
                      items = readItems(refresh, sources, shelf, lateStructures);
                  }
                  if (refresh == newestRefresh_) setStructure(std::move(read.structure));
                  return items.then([read = std::move(read)](ScanResult result) mutable {
                      result.notAnswering.insert(read.marks.notAnswering.begin(), read.marks.notAnswering.end());
                      result.missing = std::move(read.marks.missing);
                      result.failed.insert(read.marks.failed.begin(), read.marks.failed.end());
                      for (const auto& [library, events] : read.marks.notReadWhole)
                          addEventsNotReadWhole(result.notReadWhole, library, events);
                      // A library late in both reads (a held refresh reads them at once) is one.
                      for (auto& library : read.late) {
                          if (!result.late) result.late = std::make_shared<Late>();
                          auto& late = result.late->libraries;
                          const auto same = std::find_if(late.begin(), late.end(), [&](const LateLibrary& other) {
                              return other.source.bookmarkID == library.source.bookmarkID;
                          });
                          if (same == late.end()) {
                              late.push_back(std::move(library));
                          } else {
                              same->structureRead = std::move(library.structureRead);
                              same->structure = std::move(library.structure);
                          }
                      }
                      return result;
                  });
              })
        .unwrap()
        .then(this,
              [this, refresh](ScanResult result) {
                  const bool changed = result.lists && !result.equalsCompared && refresh == newestRefresh_;
                  QFuture<void> prepared =
                      changed && preparation_ ? preparation_(result.lists->items) : QtFuture::makeReadyFuture();
                  // Published whether or not the preparation succeeded: without it a pass only costs more.
                  return prepared.then(this, [result = std::move(result)](const QFuture<void>&) { return result; });
              })
        .unwrap()
        .then(this,
              [this, refresh, sources, shelf](ScanResult result) {
                  std::shared_ptr<Late> late = std::move(result.late);
                  if (result.lists) publishItems(refresh, std::move(result));
                  if (!late) return QtFuture::makeReadyFuture();
                  // Every late read is waited for, also one of a refresh overtaken since.
                  const bool newest = refresh == newestRefresh_;
                  if (newest) {
                      for (const auto& library : late->libraries)
                          librariesStillReading_.insert(library.source.bookmarkID);
                      emit partlyPublished();
                  }
                  return readLate(refresh, sources, shelf, std::move(late));
              })
        .unwrap()
        .then(this, [this] { finishRefresh(); })
        .onFailed(this, [this, refresh,
                         sources](const std::exception& failure) { failRefresh(refresh, *sources, failure.what()); })
        .onFailed(this, [this, refresh, sources] { failRefresh(refresh, *sources, "unknown failure"); });
}

QFuture<IndexController::ScanResult> IndexController::readItems(
    quint64 refresh, std::shared_ptr<const std::vector<ScannedLibrarySource>> sources,
    std::shared_ptr<brimlock::StoreSnapshotShelf> shelf, std::set<std::string> lateStructures) {
    return QtConcurrent::run(&scanPool_, [this, refresh, sources = std::move(sources), previous = items_,
                                          shelf = std::move(shelf), late = std::move(lateStructures)]() mutable {
        // Overtaken while it waited for the scanner.
        if (refresh != newestRefresh_) return ScanResult{};
        ItemsRead read = readItemsOf(*watch_, scanner_, *sources, previous, shelf, quietLimit_, late);
        shelf.reset();  // copies the items' read did not take go now, but for a late library's
        auto items = std::make_shared<const TodoItems>(std::move(read.items));
        // Compared here, not on the main thread: 80,000 items take a while.
        const bool equal = *items == *previous;
        auto lists = std::make_shared<ScanResult::Lists>(ScanResult::Lists{std::move(items), std::move(previous)});
        ScanResult result{std::move(lists),
                          equal,
                          std::move(read.marks.notAnswering),
                          {},
                          std::move(read.marks.failed),
                          std::move(read.marks.notReadWhole),
                          nullptr};
        if (!read.late.empty()) result.late = std::make_shared<Late>(Late{std::move(read.late)});
        return result;
    });
}

QFuture<void> IndexController::readLate(quint64 refresh,
                                        std::shared_ptr<const std::vector<ScannedLibrarySource>> sources,
                                        std::shared_ptr<brimlock::StoreSnapshotShelf> shelf,
                                        std::shared_ptr<Late> late) {
    return QtConcurrent::run([watch = watch_, scanner = scanner_, sources, shelf, late, published = items_] {
               return readLateLibraries(*watch, scanner, *sources, shelf, *late, published);
           })
        .then(this,
              [this, refresh](LateRead read) {
                  const bool changed = read.items && refresh == newestRefresh_;
                  QFuture<void> prepared =
                      changed && preparation_ ? preparation_(read.items) : QtFuture::makeReadyFuture();
                  return prepared.then(this, [read = std::move(read)](const QFuture<void>&) { return read; });
              })
        .unwrap()
        .then(this, [this, refresh](LateRead read) { publishLate(refresh, std::move(read)); });
}

void IndexController::publishItems(quint64 refresh, ScanResult result) {
    ScanResult::Lists lists = std::move(*result.lists);
    // The comparison made off the main thread holds only while the list it was made with is current.
    const bool unchanged = result.equalsCompared && lists.compared == items_;
    release(std::move(lists.compared));  // before items_ lets go of it: else it would be freed here
    if (refresh != newestRefresh_) {
        release(std::move(lists.items));
        return;
    }
    librariesNotAnswering_ = std::move(result.notAnswering);
    librariesMissing_ = std::move(result.missing);
    librariesFailed_ = std::move(result.failed);
    librariesNotReadWhole_ = std::move(result.notReadWhole);
    librariesStillReading_.clear();
    setLastRefreshError(failuresText(librariesFailed_));
    if (unchanged) {
        release(std::move(lists.items));
    } else {
        setItems(std::move(lists.items));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (lastRefreshDate_ != now) {
        lastRefreshDate_ = now;
        emit lastRefreshDateChanged();
    }
}

// A refresh that failed as a whole, after what it read (a fault of ours): every library it read is
// marked failed, and the list stays as it was.
void IndexController::failRefresh(quint64 refresh, const std::vector<ScannedLibrarySource>& sources,
                                  const std::string& reason) {
    if (refresh == newestRefresh_) {
        librariesFailed_.clear();
        for (const auto& source : sources) librariesFailed_[source.bookmarkID] = {source.name, reason};
        setLastRefreshError(failuresText(librariesFailed_));
    }
    finishRefresh();
}

void IndexController::publishLate(quint64 refresh, LateRead read) {
    if (refresh != newestRefresh_) {
        release(std::move(read.items));
        return;
    }
    if (!read.entries.empty()) {
        SidebarStructure structure = structure_;
        for (auto& [id, entry] : read.entries) {
            const std::string& bookmarkID = id;  // clang 14 lets no lambda take a structured binding
            const auto at = std::find_if(structure.begin(), structure.end(),
                                         [&](const SidebarLibrary& library) { return library.id() == bookmarkID; });
            if (at == structure.end()) continue;
            if (entry) {
                *at = std::move(*entry);
            } else {
                structure.erase(at);
            }
        }
        setStructure(std::move(structure));
    }
    for (const auto& id : read.libraries) {
        librariesNotAnswering_.erase(id);
        librariesMissing_.erase(id);
        librariesFailed_.erase(id);
        librariesNotReadWhole_.erase(id);
        librariesStillReading_.erase(id);
    }
    librariesNotAnswering_.insert(read.marks.notAnswering.begin(), read.marks.notAnswering.end());
    librariesMissing_.insert(read.marks.missing.begin(), read.marks.missing.end());
    librariesFailed_.insert(read.marks.failed.begin(), read.marks.failed.end());
    librariesNotReadWhole_.insert(read.marks.notReadWhole.begin(), read.marks.notReadWhole.end());
    setLastRefreshError(failuresText(librariesFailed_));
    if (read.items) setItems(std::move(read.items));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (lastRefreshDate_ != now) {
        lastRefreshDate_ = now;
        emit lastRefreshDateChanged();
    }
}

std::optional<QString> IndexController::failuresText(const Failures& failures) {
    if (failures.empty()) return std::nullopt;
    QStringList lines;
    for (const auto& [id, failure] : failures) {
        lines.append(QStringLiteral("“%1” could not be read: %2")
                         .arg(QString::fromStdString(failure.libraryName), QString::fromStdString(failure.reason)));
    }
    return lines.join(QLatin1Char('\n'));
}

void IndexController::setLastRefreshError(std::optional<QString> error) {
    if (error == lastRefreshError_) return;
    lastRefreshError_ = std::move(error);
    emit lastRefreshErrorChanged();
}

void IndexController::setItems(std::shared_ptr<const TodoItems> items) {
    if (items->empty() && items_->empty()) return;
    // A handler that runs before the views' still reads the old list through them: it goes once every
    // handler has taken the new one.
    std::shared_ptr<const TodoItems> replaced = std::exchange(items_, std::move(items));
    emit itemsChanged();
    release(std::move(replaced));
}

void IndexController::setStructure(SidebarStructure structure) {
    structure_ = std::move(structure);
    emit structureChanged();
}

void IndexController::startRefresh() {
    if (++refreshesUnderWay_ == 1) emit isRefreshingChanged();
}

void IndexController::finishRefresh() {
    if (--refreshesUnderWay_ == 0) emit isRefreshingChanged();
}

void IndexController::release(std::shared_ptr<const TodoItems> items) {
    // Freeing a large list takes milliseconds the main thread does not have. Whoever lets go last
    // frees it: a worker, unless another holder on the main thread outlives it.
    if (items && items->size() > 1000) {
        QThreadPool::globalInstance()->start([items = std::move(items)]() mutable { items.reset(); });
    }
}

}  // namespace quillo
