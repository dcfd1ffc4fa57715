#include "QuilloToDo/Views/Sidebar/AddLibraryPanel.h"

#include "Platform/Automation/LibraryBundlePath.h"
#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <memory>

namespace quillo {

namespace {

// How long the panel waits for a folder it looks at before it takes the folder as not answering.
constexpr std::chrono::milliseconds kFolderLimit{2000};

struct FolderAnswer {
    bool answered = false;
    bool isFolder = false;
};

// Whether `path` is a folder, asked off the main thread and given up on when it does not answer in
// time (a share that stopped answering); not asked again while that look still hangs.
FolderAnswer askFolder(const QString& path) {
    static const auto watch = std::make_shared<LibraryReadWatch>(kFolderLimit);
    auto isFolder = std::make_shared<std::atomic<bool>>(false);
    const bool answered = watch->read(QFile::encodeName(path).toStdString(),
                                      [path, isFolder](ReadProgress&) { *isFolder = QFileInfo(path).isDir(); });
    return {answered, answered && *isFolder};
}

// Qt's own remembered places, which its dialog's constructor looks at on the main thread before any
// folder can be given to it: the folder it was last in, its sidebar's places and the recent folders
// of its "Look in" list, kept in Qt's settings file for every Qt program of the user.
constexpr const char* kQtSettingsName = "QtProject";
constexpr const char* kQtDialogGroup = "FileDialog";
constexpr const char* kQtLastFolderKey = "lastVisited";
constexpr const char* kQtPlaceKeys[] = {"shortcuts", "history"};

// The local folder a place names, as Qt's dialog looks it up; empty for the "Computer" place.
QString folderOf(const QString& place) { return QDir::cleanPath(QUrl(place).toLocalFile()); }

QStringList rememberedPlaces() {
    QSettings qt(QSettings::UserScope, QLatin1String(kQtSettingsName));
    qt.beginGroup(QLatin1String(kQtDialogGroup));
    QStringList places;
    for (const char* key : kQtPlaceKeys) places += qt.value(QLatin1String(key)).toStringList();
    return places;
}

// The folders among `places` that did not answer, asked side by side.
QFuture<QSet<QString>> silentFolders(const QStringList& places) {
    QStringList folders;
    for (const auto& place : places) {
        const QString folder = folderOf(place);
        if (!folder.isEmpty() && !folders.contains(folder)) folders.append(folder);
    }
    if (folders.isEmpty()) return QtFuture::makeReadyFuture(QSet<QString>());
    return QtConcurrent::mapped(folders, [](const QString& folder) { return askFolder(folder).answered; })
        .then([folders](QFuture<bool> answers) {
            QSet<QString> silent;
            for (qsizetype i = 0; i < folders.size(); ++i) {
                if (!answers.resultAt(int(i))) silent.insert(folders[i]);
            }
            return silent;
        });
}

// Leaves Qt's dialog only places that answered, and `startFolder` as the folder it was last in.
// Qt drops a sidebar place that is not there when its dialog closes; one that does not answer goes
// the same way.
void keepToAnsweringPlaces(QSettings& qt, const QString& startFolder, const QSet<QString>& silent) {
    qt.beginGroup(QLatin1String(kQtDialogGroup));
    qt.setValue(QLatin1String(kQtLastFolderKey), QUrl::fromLocalFile(startFolder).toString());
    for (const char* key : kQtPlaceKeys) {
        const QStringList places = qt.value(QLatin1String(key)).toStringList();
        QStringList kept;
        for (const auto& place : places) {
            if (!silent.contains(folderOf(place))) kept.append(place);
        }
        if (kept != places) qt.setValue(QLatin1String(key), kept);
    }
    qt.endGroup();
}

class LibraryFileDialog : public QFileDialog {
public:
    LibraryFileDialog(QWidget* parent, const QString& startFolder, std::function<void(const QUrl&)> chosen)
        : QFileDialog(parent), chosen_(std::move(chosen)) {
        setFileMode(QFileDialog::Directory);
        setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        setWindowTitle(QStringLiteral("Add Library"));
        // Only bundles are chosen; the other folders stay listed as the way to them (accept() below).
        setNameFilter(QStringLiteral("Final Cut Pro Libraries (*.fcpbundle)"));
        setLabelText(QFileDialog::Accept, QStringLiteral("Add Library"));
        setWindowModality(Qt::WindowModal);
        setDirectory(startFolder);
    }

    // What was chosen is looked at off the main thread: it may lie on a share that stopped answering.
    // A bundle is taken, any other folder opened. A bundle that does not answer is taken too (its card
    // says so); anything else that does not answer is left where it is.
    void accept() override {
        const auto selected = selectedFiles();
        if (selected.size() != 1 || looking_) return;
        const QString path = selected.front();
        looking_ = true;
        QtConcurrent::run([path] { return askFolder(path); }).then(this, [this, path](FolderAnswer answer) {
            looking_ = false;
            if (!isVisible()) return;  // closed meanwhile
            const bool bundle = platform::LibraryBundlePath::isBundle(path);
            if (bundle && (answer.isFolder || !answer.answered)) {
                chosen_(QUrl::fromLocalFile(path));
                QDialog::accept();
            } else if (answer.isFolder) {
                setDirectory(path);
            }
        });
    }

    void done(int result) override {
        const QString shown = directory().absolutePath();
        // Its completion list, which takes every key while it shows, must not show for a closed dialog.
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            if (QCompleter* completer = field->completer()) completer->popup()->hide();
            field->setCompleter(nullptr);
        }
        QFileDialog::done(result);
        // Qt opens its next dialog first in the folder this one was in last, from memory, before any
        // other folder can be given: the home folder then, never a share that may stop answering.
        setDirectory(QDir::homePath());
        // Qt's dialog, as it goes, waits for its thread that reads the folders it shows; held by a
        // share that stopped answering, that thread would hold the window too. Such a dialog is
        // left hidden until the process ends.
        QtConcurrent::run([shown] { return askFolder(shown).answered; }).then(this, [this](bool answered) {
            if (answered) {
                deleteLater();
            } else {
                setParent(nullptr);
            }
        });
    }

private:
    std::function<void(const QUrl&)> chosen_;
    bool looking_ = false;
};

}  // namespace

void FileDialogAddLibraryPanel::choose(QWidget* parent, const QString& startFolder,
                                       std::function<void(const QUrl&)> chosen) {
    silentFolders(rememberedPlaces())
        .then(parent, [parent, startFolder, chosen = std::move(chosen)](const QSet<QString>& silent) {
            // Alive while the dialog is made, so that it reads these values even when they cannot
            // be written to disk.
            QSettings qt(QSettings::UserScope, QLatin1String(kQtSettingsName));
            keepToAnsweringPlaces(qt, startFolder, silent);
            (new LibraryFileDialog(parent, startFolder, chosen))->open();
        });
}

QFuture<QString> addLibraryStartFolder(const LibraryController& libraries) {
    QUrl last = libraries.lastAddedLibrary();
    // Settings from before the controller remembered it: the list's last library.
    const auto& watched = libraries.watchedLibraries();
    if (last.isEmpty() && !watched.isEmpty()) last = watched.back()->url();
    if (last.isEmpty()) return QtFuture::makeReadyFuture(QDir::homePath());
    // The dialog takes text: a folder whose name is not UTF-8 cannot be opened in it.
    const QString folder = platform::toQString(platform::toPath(last).parent_path());
    return QtConcurrent::run([folder] { return askFolder(folder).isFolder ? folder : QDir::homePath(); });
}

void presentAddLibraryPanel(AddLibraryPanel& panel, LibraryController& libraries, QWidget* parent) {
    // The view goes before the panel it was given: while it lives, so does the panel.
    addLibraryStartFolder(libraries).then(
        parent, [&panel, parent, libraries = QPointer<LibraryController>(&libraries)](const QString& folder) {
            panel.choose(parent, folder, [libraries](const QUrl& url) {
                if (libraries) libraries->addLibrary(url);
            });
        });
}

}  // namespace quillo
