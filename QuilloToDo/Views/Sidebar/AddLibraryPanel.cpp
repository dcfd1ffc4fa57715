#include "QuilloToDo/Views/Sidebar/AddLibraryPanel.h"

#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <memory>

namespace quillo {

namespace {

// How long the panel waits for the folder of the library added last before it opens at home.
constexpr std::chrono::milliseconds kStartFolderLimit{2000};

class LibraryFileDialog : public QFileDialog {
public:
    explicit LibraryFileDialog(QWidget* parent) : QFileDialog(parent) {
        setFileMode(QFileDialog::Directory);
        setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        setWindowTitle(QStringLiteral("Add Library"));
        // Only bundles are chosen; the other folders stay listed as the way to them (accept() below).
        setNameFilter(QStringLiteral("Final Cut Pro Libraries (*.fcpbundle)"));
        setLabelText(QFileDialog::Accept, QStringLiteral("Add Library"));
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose);
    }

    void accept() override {
        const auto chosen = selectedFiles();
        if (chosen.size() != 1) return;
        const QFileInfo folder(chosen.front());
        if (!folder.isDir()) return;
        if (folder.suffix() == QLatin1String("fcpbundle")) {
            QFileDialog::accept();
        } else {
            setDirectory(folder.absoluteFilePath());
        }
    }
};

}  // namespace

void FileDialogAddLibraryPanel::choose(QWidget* parent, const QString& startFolder,
                                       std::function<void(const QUrl&)> chosen) {
    auto* dialog = new LibraryFileDialog(parent);
    dialog->setDirectory(startFolder);
    // Qt's own dialog reports the choice as a file name; only the desktop's reports URLs.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) { chosen(QUrl::fromLocalFile(path)); });
    dialog->open();
}

QFuture<QString> addLibraryStartFolder(const LibraryController& libraries) {
    QUrl last = libraries.lastAddedLibrary();
    // Settings from before the controller remembered it: the list's last library.
    const auto& watched = libraries.watchedLibraries();
    if (last.isEmpty() && !watched.isEmpty()) last = watched.back()->url();
    if (last.isEmpty()) return QtFuture::makeReadyFuture(QDir::homePath());
    // The dialog takes text: a folder whose name is not UTF-8 cannot be opened in it.
    const QString folder = platform::toQString(platform::toPath(last).parent_path());
    // A folder on a share that stopped answering is given up on, and not asked again while it hangs.
    static const auto watch = std::make_shared<LibraryReadWatch>(kStartFolderLimit);
    return QtConcurrent::run([folder] {
        auto exists = std::make_shared<std::atomic<bool>>(false);
        const bool answered = watch->read(QFile::encodeName(folder).toStdString(),
                                          [folder, exists](ReadProgress&) { *exists = QDir(folder).exists(); });
        return answered && *exists ? folder : QDir::homePath();
    });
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
