#include "QuilloToDo/Controllers/IndexController.h"

#include "Platform/Bookmark/Bookmark.h"

#include "BrimlockCore/Database/StoreSnapshotShelf.h"

#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace quillo {

namespace {

using Shelf = brimlock::StoreSnapshotShelf;

struct StructureRead {
    SidebarStructure structure;
    std::set<std::string> notAnswering;
    std::set<std::string> missing;
    IndexController::Failures failed;
    IndexController::EventsNotReadWhole notReadWhole;
};

struct ItemsRead {
    TodoItems items;
    std::set<std::string> notAnswering;
    IndexController::Failures failed;
    IndexController::EventsNotReadWhole notReadWhole;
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

// Whether `read`, a read of `source` under the watch, was answered; nothing, with what went wrong in
// `failed`, when it threw: a fault of ours (a thread that cannot be made), never a damaged library,
// which reads as less.
template <class Read>
std::optional<bool> answeredOrFailed(const ScannedLibrarySource& source, IndexController::Failures& failed,
                                     Read&& read) {
    try {
        return std::forward<Read>(read)();
    } catch (const std::exception& failure) {
        failed[source.bookmarkID] = {source.name, failure.what()};
    } catch (...) {
        failed[source.bookmarkID] = {source.name, "unknown failure"};
    }
    return std::nullopt;
}

// Library after library, each under the watch; one that does not answer or whose read failed keeps
// its entry of the refresh before, or is listed bare as a bundle that cannot be read is.
StructureRead readStructure(LibraryReadWatch& watch, const std::vector<ScannedLibrarySource>& sources,
                            const std::shared_ptr<const SidebarStructure>& previous,
                            const std::shared_ptr<Shelf>& shelf) {
    StructureRead read;
    for (const auto& source : sources) {
        auto found = std::make_shared<std::optional<SidebarLibrary>>();
        auto missing = std::make_shared<bool>(false);
        auto notReadWhole = std::make_shared<std::vector<EventNotReadWhole>>();
        const std::optional<bool> answered = answeredOrFailed(source, read.failed, [&] {
            // Looked for under the watch too: on a share that hangs, even that waits.
            return watch.read(source.url,
                              [source, previous, found, missing, notReadWhole, shelf](ReadProgress& progress) {
                                  // One that cannot be read is as good as gone: nothing of it can be shown.
                                  *missing = !platform::Bookmark::startAccessing(source.url);
                                  *found = LibraryStructureScanner::libraryStructure(source, *previous, &progress,
                                                                                     notReadWhole.get(), shelf.get());
                              });
        });
        if (answered == true) {
            if (*missing) read.missing.insert(source.bookmarkID);
            addEventsNotReadWhole(read.notReadWhole, source.bookmarkID, *notReadWhole);
            if (*found) read.structure.push_back(std::move(**found));
            continue;
        }
        if (answered) read.notAnswering.insert(source.bookmarkID);
        const auto before = std::find_if(previous->begin(), previous->end(), [&](const SidebarLibrary& library) {
            return library.id() == source.bookmarkID;
        });
        read.structure.push_back(before != previous->end() ? *before
                                                           : SidebarLibrary{source.bookmarkID, source.name, {}});
    }
    return read;
}

// Library after library, each under the watch; one that does not answer or whose read failed keeps
// its items of the refresh before. The libraries' lists are joined once, at their exact size:
// appending one list to another would double the room of the joined list, and the index keeps that
// room.
ItemsRead readItemsOf(LibraryReadWatch& watch, const std::shared_ptr<const TodoScanner>& scanner,
                      const std::vector<ScannedLibrarySource>& sources,
                      const std::shared_ptr<const TodoItems>& previous, const std::shared_ptr<Shelf>& shelf) {
    ItemsRead read;
    std::vector<TodoItems> parts;
    std::size_t total = 0;
    for (const auto& source : sources) {
        auto found = std::make_shared<TodoItems>();
        auto notReadWhole = std::make_shared<std::vector<EventNotReadWhole>>();
        const std::optional<bool> answered = answeredOrFailed(source, read.failed, [&] {
            return watch.read(
                source.url, [scanner, source, previous, found, notReadWhole, shelf](ReadProgress& progress) {
                    *found = scanner->scanLibrary(source, *previous, &progress, notReadWhole.get(), shelf.get());
                });
        });
        TodoItems& part = parts.emplace_back();
        if (answered == true) {
            part = std::move(*found);
            addEventsNotReadWhole(read.notReadWhole, source.bookmarkID, *notReadWhole);
        } else {
            if (answered) read.notAnswering.insert(source.bookmarkID);
            std::copy_if(previous->begin(), previous->end(), std::back_inserter(part),
                         [&](const TodoItem& item) { return item.libraryBookmarkID == source.bookmarkID; });
            part.shrink_to_fit();
        }
        total += part.size();
    }
    const auto filled = [](const TodoItems& part) { return !part.empty(); };
    if (std::count_if(parts.begin(), parts.end(), filled) == 1) {
        read.items = std::move(*std::find_if(parts.begin(), parts.end(), filled));
        return read;
    }
    read.items.reserve(total);
    for (auto& part : parts) {
        read.items.insert(read.items.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        TodoItems().swap(part);  // its room goes as soon as its items are moved
    }
    return read;
}

}  // namespace

IndexController::IndexController(std::chrono::milliseconds stallLimit, QObject* parent)
    : QObject(parent),
      scanner_(std::make_shared<const TodoScanner>()),
      watch_(std::make_shared<LibraryReadWatch>(stallLimit)),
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
    auto structureRead =
        QtConcurrent::run([sources, watch = watch_, previous = std::make_shared<const SidebarStructure>(structure_),
                           shelf] { return readStructure(*watch, *sources, previous, shelf); });
    QFuture<ScanResult> itemsRead = held ? readItems(refresh, sources, shelf) : QFuture<ScanResult>();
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
                  if (refresh != newestRefresh_) {
                      // Overtaken before its items were read: reading them would only delay the
                      // newer scan. Items already being read are awaited, to be let go off this thread.
                      return itemsRead.isValid() ? itemsRead : QtFuture::makeReadyFuture(ScanResult{});
                  }
                  setStructure(std::move(read.structure));
                  QFuture<ScanResult> items = itemsRead.isValid() ? itemsRead : readItems(refresh, sources, shelf);
                  return items.then([notAnswering = std::move(read.notAnswering), missing = std::move(read.missing),
                                     failed = std::move(read.failed),
                                     notReadWhole = std::move(read.notReadWhole)](ScanResult result) {
                      result.notAnswering.insert(notAnswering.begin(), notAnswering.end());
                      result.missing = missing;
                      result.failed.insert(failed.begin(), failed.end());
                      for (const auto& [library, events] : notReadWhole)
                          addEventsNotReadWhole(result.notReadWhole, library, events);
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
              [this, refresh](ScanResult result) {
                  if (result.lists) publishItems(refresh, std::move(result));
                  finishRefresh();
              })
        .onFailed(this, [this, refresh,
                         sources](const std::exception& failure) { failRefresh(refresh, *sources, failure.what()); })
        .onFailed(this, [this, refresh, sources] { failRefresh(refresh, *sources, "unknown failure"); });
}

QFuture<IndexController::ScanResult> IndexController::readItems(
    quint64 refresh, std::shared_ptr<const std::vector<ScannedLibrarySource>> sources,
    std::shared_ptr<brimlock::StoreSnapshotShelf> shelf) {
    return QtConcurrent::run(&scanPool_, [this, refresh, sources = std::move(sources), previous = items_,
                                          shelf = std::move(shelf)]() mutable {
        // Overtaken while it waited for the scanner.
        if (refresh != newestRefresh_) return ScanResult{};
        ItemsRead read = readItemsOf(*watch_, scanner_, *sources, previous, shelf);
        shelf.reset();  // copies the items' read did not take go now
        auto items = std::make_shared<const TodoItems>(std::move(read.items));
        // Compared here, not on the main thread: 80,000 items take a while.
        const bool equal = *items == *previous;
        auto lists = std::make_shared<ScanResult::Lists>(ScanResult::Lists{std::move(items), std::move(previous)});
        return ScanResult{std::move(lists),
                          equal,
                          std::move(read.notAnswering),
                          {},
                          std::move(read.failed),
                          std::move(read.notReadWhole)};
    });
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
