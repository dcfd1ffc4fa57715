#include "QuilloToDo/Views/Shell/RefreshRoutine.h"

#include "QuilloToDo/Controllers/IndexController.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDo/Controllers/PostlabLibraryLocator.h"
#include "QuilloToDo/IPC/TodoIPCServer.h"

#include <QPromise>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace quillo {

RefreshRoutine::RefreshRoutine(LibraryController& libraries, IndexController& index, PostlabLibraryLocator& locator,
                               TodoIPCServer& ipcServer, QObject* parent)
    : QObject(parent), libraries_(libraries), index_(index), locator_(locator), ipcServer_(ipcServer) {
    // A library that stopped answering delays only itself: what the others gave is marked and served.
    connect(&index_, &IndexController::partlyPublished, this, &RefreshRoutine::markLoadedAndPublish);
}

void RefreshRoutine::start() {
    if (!isStarted_) {
        isStarted_ = true;
        connect(&libraries_, &LibraryController::watchedLibrariesChanged, this, [this] {
            followEachURL();
            refreshIfURLsChanged();
        });
        followEachURL();
        lastURLs_ = watchedURLs();
    }
    // The first refresh runs whatever the list holds, an empty one too: that clears the index and
    // the extension's list.
    refreshAndMarkLoaded();
}

QList<QUrl> RefreshRoutine::watchedURLs() const {
    QList<QUrl> urls;
    for (const auto* library : libraries_.watchedLibraries()) urls.append(library->url());
    return urls;
}

// The locator moves a library without changing the list, so each library's URL is followed too.
void RefreshRoutine::followEachURL() {
    for (const auto& connection : urlConnections_) disconnect(connection);
    urlConnections_.clear();
    for (auto* library : libraries_.watchedLibraries()) {
        urlConnections_.append(
            connect(library, &WatchedLibrary::urlChanged, this, &RefreshRoutine::refreshIfURLsChanged));
    }
}

QSet<QString> RefreshRoutine::watchedNames() const {
    QSet<QString> names;
    for (const auto* library : libraries_.watchedLibraries()) names.insert(library->name());
    return names;
}

void RefreshRoutine::refreshIfURLsChanged() {
    auto urls = watchedURLs();
    if (urls == lastURLs_) return;
    lastURLs_ = std::move(urls);
    // A search under way for the same names is followed by a rebuild from the sources of after it:
    // that rebuild takes in this change (a library the search itself moved, most often), which a
    // refresh of its own would only search and scan a second time.
    if (runningSearches_ > 0 && watchedNames() == locator_.watchedNames()) return;
    refreshAndMarkLoaded();
}

QFuture<void> RefreshRoutine::refreshAndMarkLoaded() {
    emit started();
    locator_.setWatchedNames(watchedNames());

    if (++runningSearches_ == 1) emit isSearchingChanged(true);
    // The libraries are read where they are now while the search runs, their items too: it seldom
    // moves one, and then this early scan is superseded before it publishes anything.
    auto searched = std::make_shared<QPromise<void>>();
    searched->start();
    std::optional<IndexRebuild> early;
    if (auto sources = libraries_.librarySources(); !sources.empty()) {
        QFuture<void> rebuilt = index_.refresh(sources, searched->future());
        early = IndexRebuild{++indexRebuilds_, std::move(sources), std::move(rebuilt)};
    }
    // The list waits for the search only so long: one that is held up leaves the libraries where
    // they are, and what it finds when it ends moves them, which refreshes again.
    auto searchEnded = std::make_shared<QPromise<void>>();
    searchEnded->start();
    const auto endSearch = [searchEnded] {
        if (!searchEnded->future().isFinished()) searchEnded->finish();
    };
    // Without watched names the search is skipped and the future is ready at once.
    locator_.locateOnce().then(this, endSearch);
    QTimer::singleShot(kLongestSearchWait, this, endSearch);
    return searchEnded->future()
        .then(this,
              [this, searched, early] {
                  if (--runningSearches_ == 0) emit isSearchingChanged(false);
                  // Read after the search: a library it moved is scanned at its new path. The early
                  // scan counts only while no other rebuild has begun since.
                  auto sources = libraries_.librarySources();
                  QFuture<void> rebuilt;
                  if (early && early->rebuild == indexRebuilds_ && early->sources == sources) {
                      rebuilt = early->rebuilt;
                  } else {
                      ++indexRebuilds_;
                      rebuilt = index_.refresh(std::move(sources));
                  }
                  searched->finish();  // the early scan publishes now, unless superseded just above
                  const quint64 refresh = ++newestRefresh_;
                  return rebuilt.then(this, [this, refresh, rebuild = indexRebuilds_] {
                      if (refresh == newestRefresh_ && rebuild == indexRebuilds_) markLoadedAndPublish();
                  });
              })
        .unwrap();
}

QString RefreshRoutine::notReadWholeMessage(const std::vector<EventNotReadWhole>& events) {
    QStringList lines;
    for (const auto& event : events) {
        lines.append(QStringLiteral("The event \u201c%1\u201d could not be read whole: %2.")
                         .arg(QString::fromStdString(event.eventName), QString::fromStdString(event.reason)));
    }
    lines.append(events.size() == 1 ? QStringLiteral("It keeps what the refresh before read of it.")
                                    : QStringLiteral("They keep what the refresh before read of them."));
    return lines.join(QLatin1Char('\n'));
}

void RefreshRoutine::markLoadedAndPublish() {
    const auto watched = libraries_.watchedLibraries();
    const auto& notAnswering = index_.librariesNotAnswering();
    const auto& missing = index_.librariesMissing();
    const auto& failed = index_.librariesFailed();
    const auto& notReadWhole = index_.librariesNotReadWhole();
    const auto& stillReading = index_.librariesStillReading();
    for (const auto* library : watched) {
        const std::string id = library->id().uuidString();
        if (stillReading.contains(id)) continue;
        std::optional<QString> error;
        if (notAnswering.contains(id)) {
            error = QString::fromUtf8(kNotAnsweringMessage);
        } else if (const auto failure = failed.find(id); failure != failed.end()) {
            error =
                QString::fromUtf8(kFailedMessage) + QLatin1Char(' ') + QString::fromStdString(failure->second.reason);
        } else if (missing.contains(id)) {
            error = QString::fromUtf8(kMissingMessage);
        } else if (const auto events = notReadWhole.find(id); events != notReadWhole.end()) {
            error = notReadWholeMessage(events->second);
        }
        libraries_.markLoaded(library->url(), error);
    }
    ipcServer_.publish(index_.sharedItems());
    emit published();
}

}  // namespace quillo
