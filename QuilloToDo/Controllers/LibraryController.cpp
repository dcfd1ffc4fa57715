#include "QuilloToDo/Controllers/LibraryController.h"

#include "Platform/Automation/LibraryBundlePath.h"
#include "Platform/Bookmark/Bookmark.h"
#include "Platform/QtBridge/QtText.h"

#include <QPointer>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace quillo {

namespace {

// The key of a bundle's bookmark: its path's bytes without trailing slashes.
QByteArray storedKey(const QUrl& url) {
    QByteArray path = QByteArray::fromStdString(platform::toPath(url).native());
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

struct Detection {
    QList<QUrl> libraries;
    std::optional<QString> error;
};

}  // namespace

LibraryController::LibraryController(QSettings& settings, platform::FinalCutProAutomation automation, QObject* parent)
    : QObject(parent),
      settings_(settings),
      bookmarks_(settings, QLatin1String(kBookmarksKey)),
      automation_(std::move(automation)) {
    // A bookmark waits on its share alone: one that hangs holds up none of the others.
    bookmarkPool_.setMaxThreadCount(4);
    restoreBookmarkedLibraries();
}

LibraryController::~LibraryController() {
    watch_->abandon();
    bookmarkPool_.waitForDone();
}

void LibraryController::addLibrary(const QUrl& url) {
    if (WatchedLibrary* library = watch(url)) {
        settings_.setValue(QLatin1String(kLastAddedKey), storedKey(url));
        saveBookmark(library, url, false);
    }
}

QFuture<void> LibraryController::bookmarksStored() {
    if (savingBookmarks_.isEmpty()) return QtFuture::makeReadyFuture();
    return QtFuture::whenAll(savingBookmarks_.begin(), savingBookmarks_.end()).then([](const QList<QFuture<void>>&) {});
}

QUrl LibraryController::lastAddedLibrary() const {
    const QVariant stored = settings_.value(QLatin1String(kLastAddedKey));
    // Earlier versions stored the path's text.
    if (stored.typeId() != QMetaType::QByteArray) {
        const QString text = stored.toString();
        return text.isEmpty() ? QUrl() : QUrl::fromLocalFile(text);
    }
    const QByteArray path = stored.toByteArray();
    return path.isEmpty() ? QUrl() : platform::toFileURL(path.toStdString());
}

WatchedLibrary* LibraryController::watch(const QUrl& url) {
    if (!url.isLocalFile() || !platform::LibraryBundlePath::isBundle(url.toLocalFile())) return nullptr;
    if (libraryWithURL(url)) return nullptr;
    auto* library = new WatchedLibrary(url, this);
    libraries_.append(library);
    librariesByURL_.insert(url, library);
    emit watchedLibrariesChanged();
    return library;
}

void LibraryController::removeLibrary(qsizetype index) {
    if (index < 0 || index >= libraries_.size()) return;
    WatchedLibrary* library = libraries_[index];
    QSet<QByteArray> keys = storedKeys_.take(library);
    keys.insert(storedKey(library->url()));
    for (const auto& key : keys) bookmarks_.remove(key);
    libraries_.removeAt(index);
    librariesByURL_.remove(library->url());
    emit watchedLibrariesChanged();
    library->deleteLater();  // views may still hold it until they have heard of the change
}

void LibraryController::markLoaded(const QUrl& url, const std::optional<QString>& error) {
    WatchedLibrary* library = libraryWithURL(url);
    if (!library) return;
    library->setLoaded(!error);
    library->setErrorMessage(error);
}

void LibraryController::updateLiveURL(const QString& name, const QUrl& url) {
    const auto first = std::find_if(libraries_.cbegin(), libraries_.cend(),
                                    [&](const WatchedLibrary* library) { return library->name() == name; });
    if (first == libraries_.cend()) return;
    // Another library of that name watched at that path is the one open there: moving this one onto
    // it would scan one bundle twice and show each of its to-dos twice.
    const QByteArray path = storedKey(url);
    for (const auto* library : libraries_) {
        if (library != *first && storedKey(library->url()) == path) return;
    }
    if ((*first)->url() == url) return;
    librariesByURL_.remove((*first)->url());
    librariesByURL_.insert(url, *first);
    (*first)->setURL(url);
}

std::vector<ScannedLibrarySource> LibraryController::librarySources() const {
    std::vector<ScannedLibrarySource> sources;
    sources.reserve(static_cast<std::size_t>(libraries_.size()));
    for (const auto* library : libraries_) {
        sources.push_back(
            {platform::toPath(library->url()), platform::toStdString(library->name()), library->id().uuidString()});
    }
    return sources;
}

QFuture<QList<QUrl>> LibraryController::detectOpenFCPLibraries() {
    const quint64 detection = ++newestDetection_;
    setLastLibraryDetectionError(std::nullopt);
    return QtConcurrent::run([automation = automation_]() -> Detection {
               try {
                   return {automation.openLibraries(), std::nullopt};
               } catch (const platform::FinalCutProAutomationError& error) {
                   return {{}, QString::fromUtf8(error.what())};
               }
           })
        .then(this, [this, detection](const Detection& result) {
            if (detection == newestDetection_ && result.error) setLastLibraryDetectionError(result.error);
            return result.libraries;
        });
}

void LibraryController::restoreBookmarkedLibraries() {
    bookmarks_.moveEarlierMap();
    QList<std::pair<WatchedLibrary*, QUrl>> restored;
    for (const auto& [path, bookmark] : bookmarks_.read()) {
        const auto named = platform::Bookmark::pathOf(bookmark);
        if (!named) continue;
        const QUrl url = platform::toFileURL(*named);
        if (WatchedLibrary* library = watch(url)) restored.append({library, url});
        // Every entry that brings the library back goes when it is removed.
        if (WatchedLibrary* library = libraryWithURL(url)) storedKeys_[library].insert(path);
    }
    for (const auto& [library, url] : restored) saveBookmark(library, url, true);
}

WatchedLibrary* LibraryController::libraryWithURL(const QUrl& url) const { return librariesByURL_.value(url); }

void LibraryController::saveBookmark(WatchedLibrary* library, const QUrl& url, bool restoring) {
    const std::filesystem::path path = platform::toPath(url);
    QFuture<std::optional<QByteArray>> made = QtConcurrent::run(&bookmarkPool_, [watch = watch_, path, restoring] {
        auto data = std::make_shared<std::optional<QByteArray>>();
        const bool answered = watch->read(path, [path, restoring, data](ReadProgress&) {
            if (!restoring || platform::Bookmark::startAccessing(path)) *data = platform::Bookmark::create(path);
        });
        // A read given up on may still write its result: it is not looked at then.
        return answered ? *data : std::nullopt;
    });
    savingBookmarks_.removeIf([](const QFuture<void>& saving) { return saving.isFinished(); });
    savingBookmarks_.append(
        made.then(this, [this, library = QPointer(library), url](const std::optional<QByteArray>& data) {
            // A library removed meanwhile must not come back at the next launch.
            if (!data || !library || !libraries_.contains(library.data())) return;
            const QByteArray key = storedKey(url);
            bookmarks_.store(key, *data);
            // Stored under its path now: an entry under another path would bring it back after a removal.
            QSet<QByteArray>& keys = storedKeys_[library.data()];
            for (const auto& other : std::as_const(keys)) {
                if (other != key) bookmarks_.remove(other);
            }
            keys = {key};
        }));
}

void LibraryController::setLastLibraryDetectionError(const std::optional<QString>& error) {
    if (error == lastLibraryDetectionError_) return;
    lastLibraryDetectionError_ = error;
    emit lastLibraryDetectionErrorChanged();
}

}  // namespace quillo
