#pragma once

#include "QuilloToDo/Controllers/StoredBookmarks.h"
#include "QuilloToDo/Controllers/WatchedLibrary.h"
#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"
#include "QuilloToDoKit/QuilloToDoScan/ScannedLibrarySource.h"
#include "Platform/Automation/FinalCutProAutomation.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace quillo {

// The library bundles the user watches, kept across launches as bookmarks in the user defaults, one
// for each bundle's path under `kBookmarksKey` (StoredBookmarks). Restores them when constructed.
// Never reads a library itself, and never touches a library's path on the main thread: a share that
// stopped answering would hold up the window. Bookmarks are made off it, each under a
// LibraryReadWatch, and stored once made. Main thread only.
//
// URLs are compared whole: "/a/Cut.fcpbundle" and "/a/Cut.fcpbundle/" are two libraries. A path
// need not be UTF-8: URLs carry its bytes (platform::toFileURL()).
class LibraryController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<quillo::WatchedLibrary*> watchedLibraries READ watchedLibraries NOTIFY watchedLibrariesChanged)
    Q_PROPERTY(std::optional<QString> lastLibraryDetectionError READ lastLibraryDetectionError NOTIFY
                   lastLibraryDetectionErrorChanged)

public:
    static constexpr const char* kBookmarksKey = "QuilloToDo.WatchedLibraryBookmarks";
    // The path of the library added last (restoring adds none), kept when it is removed: its bytes, as
    // the bookmarks' paths (a path need not be UTF-8).
    static constexpr const char* kLastAddedKey = "QuilloToDo.LastAddedLibrary";

    // Restores the stored libraries in the order of their paths, each at the path its bookmark names,
    // at once: whether the bundle is there is for the refresh to tell (a bundle missing, unreadable
    // or on a share that does not answer stays listed, and its entry stored as it is). An entry that
    // cannot be read is skipped and kept. The bookmark of each bundle that is there and readable is
    // made afresh and stored under its path (an entry under another path it came from goes).
    explicit LibraryController(QSettings& settings,
                               platform::FinalCutProAutomation automation = platform::FinalCutProAutomation(),
                               QObject* parent = nullptr);
    // Gives up on the bookmarks being made instead of waiting for a share that stopped answering.
    ~LibraryController() override;

    // In the order they were added; children of the controller.
    const QList<WatchedLibrary*>& watchedLibraries() const noexcept { return libraries_; }
    // The text of the last failed detection; cleared when a detection starts.
    const std::optional<QString>& lastLibraryDetectionError() const noexcept { return lastLibraryDetectionError_; }

    // Watches a bundle ("fcpbundle", letter case counting) that is not watched under this URL yet,
    // stores its bookmark once made (none when the bundle does not exist, or its share does not
    // answer) and remembers it as the library added last. Anything else is ignored without a message.
    void addLibrary(const QUrl& url);
    // The file URL of the library added last, in this launch or an earlier one; empty before any.
    QUrl lastAddedLibrary() const;
    // Finishes once every bookmark asked for so far (restored or added) is stored, or could not be
    // made; never fails. For whoever must know the settings hold them: a tool that adds and exits.
    QFuture<void> bookmarksStored();
    // Removes the library at that position and every stored bookmark tied to it: the one under its
    // current path and the ones it was added or restored under, so it does not return at the next
    // launch. A position past the end does nothing.
    void removeLibrary(qsizetype index);
    // The first library with that URL is loaded without an error, or not loaded with one.
    void markLoaded(const QUrl& url, const std::optional<QString>& error);
    // Follows the first library of that name to where Final Cut Pro has it open, unless another
    // watched library is at that path already (its paths compared without trailing slashes). The
    // stored bookmarks stay: the next launch brings the library back where it was added.
    void updateLiveURL(const QString& name, const QUrl& url);

    // The watched libraries as the scanners take them; the bookmark id is the library's id.
    std::vector<ScannedLibrarySource> librarySources() const;

    // The libraries Final Cut Pro has open, asked off the main thread. A failure gives an empty list
    // and leaves its text in lastLibraryDetectionError (only the newest detection sets it). Adds
    // nothing: callers pass each URL to addLibrary().
    QFuture<QList<QUrl>> detectOpenFCPLibraries();

signals:
    void watchedLibrariesChanged();
    void lastLibraryDetectionErrorChanged();

private:
    void restoreBookmarkedLibraries();
    // addLibrary() without remembering the library as added last; the library, when it is new.
    WatchedLibrary* watch(const QUrl& url);
    WatchedLibrary* libraryWithURL(const QUrl& url) const;
    // Makes the bookmark of `library` at `url` off the main thread and stores it under that path once
    // made, unless the library is gone by then. A restored one must be a readable bundle too.
    void saveBookmark(WatchedLibrary* library, const QUrl& url, bool restoring);
    void setLastLibraryDetectionError(const std::optional<QString>& error);

    QSettings& settings_;
    StoredBookmarks bookmarks_;
    platform::FinalCutProAutomation automation_;
    QList<WatchedLibrary*> libraries_;
    // The same libraries by URL, which no two share: restoring many finds each at once.
    QHash<QUrl, WatchedLibrary*> librariesByURL_;
    // Every stored path that brings a library back; removing the library deletes them all.
    QHash<const WatchedLibrary*, QSet<QByteArray>> storedKeys_;
    std::optional<QString> lastLibraryDetectionError_;
    quint64 newestDetection_ = 0;
    QList<QFuture<void>> savingBookmarks_;
    // Shared with the reads, which may outlive the controller on a share that stopped answering.
    std::shared_ptr<LibraryReadWatch> watch_ = std::make_shared<LibraryReadWatch>();
    // Declared last: destroyed first, once the watch has let its waits go.
    QThreadPool bookmarkPool_;
};

}  // namespace quillo
