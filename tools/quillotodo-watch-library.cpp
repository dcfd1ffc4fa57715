// Stores a library bundle as watched in a settings file, as adding it in the window would:
//   quillotodo-watch-library SETTINGS_FILE BUNDLE
// BUNDLE is taken byte for byte: its name need not be UTF-8. Exits 2 when it does not exist, 1 with
// a message when it is not watched or its bookmark could not be stored. scripts/run gives the
// application a settings file of its own that watches the demo library.

#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDo/Controllers/StoredBookmarks.h"
#include "QuilloToDo/Controllers/UserDefaults.h"
#include "tools/ToolCommandLine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

const quillo::tools::ToolSpec kTool{
    .name = "quillotodo-watch-library",
    .synopsis = "SETTINGS_FILE BUNDLE",
    .about =
        "Stores the library bundle as watched in the settings file (made if missing), as adding it in the\n"
        "window would.",
    .minOperands = 2,
    .maxOperands = 2,
};

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = quillo::tools::readToolArguments(kTool, argc, argv);
    QCoreApplication application(argc, argv);
    // argv as bytes: QCoreApplication::arguments() would turn a name that is not UTF-8 into another.
    std::filesystem::path bundle =
        std::filesystem::absolute(quillo::tools::existingPath(kTool, arguments.operands[1])).lexically_normal();
    if (!bundle.has_filename()) bundle = bundle.parent_path();
    const QUrl url = platform::toFileURL(bundle);
    const char* failure = nullptr;
    {
        quillo::UserDefaults settings(QFile::decodeName(QByteArray::fromStdString(arguments.operands[0])));
        quillo::LibraryController libraries(settings);
        libraries.addLibrary(url);
        // The bookmark is made off the main thread and stored on it.
        const QFuture<void> stored = libraries.bookmarksStored();
        while (!stored.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const bool saved = settings.save();
        const auto& watched = libraries.watchedLibraries();
        const auto bookmarks =
            quillo::StoredBookmarks(settings, QLatin1String(quillo::LibraryController::kBookmarksKey)).read();
        if (std::none_of(watched.begin(), watched.end(),
                         [&](const quillo::WatchedLibrary* library) { return library->url() == url; })) {
            failure = "is no library bundle (a folder whose name ends in .fcpbundle)";
        } else if (bookmarks.count(QByteArray::fromStdString(bundle.native())) == 0) {
            failure = "cannot be remembered: it does not exist";
        } else if (!saved) {
            failure = "is not saved: the settings file cannot be written";
        }
    }
    if (failure) {
        std::fprintf(stderr, "quillotodo-watch-library: %s %s\n", bundle.c_str(), failure);
        return 1;
    }
    return 0;
}
