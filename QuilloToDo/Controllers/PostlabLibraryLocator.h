#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillo {

// A watched library found open in Final Cut Pro: its bundle name and where the bundle is.
struct LocatedLibrary {
    QString name;
    QUrl url;

    friend bool operator==(const LocatedLibrary&, const LocatedLibrary&) = default;
};

// Finds where Final Cut Pro has the watched libraries open (for a library shared through PostLab, a
// bundle of the same name at another path) from the files /proc says it holds, and reports each to
// `onLocated`. The search runs off the main thread, one at a time; the reports arrive on the main
// thread. Main thread only.
class PostlabLibraryLocator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPolling READ isPolling NOTIFY isPollingChanged)
    Q_PROPERTY(QSet<QString> watchedNames READ watchedNames WRITE setWatchedNames NOTIFY watchedNamesChanged)

public:
    using Callback = std::function<void(const QString& name, const QUrl& url)>;
    // What one search finds for the watched names; run off the main thread. findOpenLibraries, or a
    // test's stand-in that takes its time.
    using Search = std::function<QList<LocatedLibrary>(const QSet<QString>& names)>;

    explicit PostlabLibraryLocator(QObject* parent = nullptr, Search search = &findOpenLibraries);

    // Whether a poll loop runs. Only a new start ends one.
    bool isPolling() const noexcept { return isPolling_; }
    // Starts a new poll loop, ending the running one: searches at once, then again `intervalSeconds`
    // after each search has ended, each time with the watched names of that moment (none: no search).
    // A search under way when its loop ends still reports what it finds, and the new loop's first
    // search waits for it.
    void startPolling(double intervalSeconds);

    // The bundle names (without extension) to look for; notifies only on a change.
    const QSet<QString>& watchedNames() const noexcept { return watchedNames_; }
    void setWatchedNames(const QSet<QString>& names);

    // Called on the main thread once per located library; replacing it takes effect at the next report.
    const Callback& onLocated() const noexcept { return onLocated_; }
    void setOnLocated(Callback callback);

    // One search with the current watched names, reported to `onLocated` in its order before the
    // future finishes. Without watched names nothing runs and the future is finished at once.
    // Searches never overlap: asked while one runs, it is the one search queued after that (made
    // with the names of the moment it starts), which every request meanwhile shares.
    QFuture<void> locateOnce();

    // The libraries of `names` that Final Cut Pro has open, at most one per name (the first found),
    // by process and descriptor. Reads /proc alone, never the mounts the files are on, so a share that stopped
    // answering holds it up no more than any other; still not for the main thread.
    static QList<LocatedLibrary> findOpenLibraries(const QSet<QString>& names);

signals:
    void isPollingChanged();
    void watchedNamesChanged();
    void onLocatedChanged();

private:
    QFuture<void> search();
    QFuture<void> startSearch();
    void poll(quint64 loop);
    void report(const QList<LocatedLibrary>& located) const;

    Search search_;
    QFuture<void> running_ = QtFuture::makeReadyFuture();
    std::optional<QFuture<void>> queued_;  // a search waiting for the running one
    bool isPolling_ = false;
    quint64 currentLoop_ = 0;
    std::chrono::milliseconds interval_{0};
    QSet<QString> watchedNames_;
    Callback onLocated_;
};

}  // namespace quillo
