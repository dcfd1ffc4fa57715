// Stores a library bundle as watched in a settings file, as adding it in the window would:
//   quillotodo-watch-library SETTINGS_FILE BUNDLE
// BUNDLE is taken byte for byte: its name need not be UTF-8. Exits 1 with a message when the bundle
// is not watched or its bookmark could not be stored. scripts/run gives the application a settings
// file of its own that watches the demo library.

#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDo/Controllers/StoredBookmarks.h"
#include "QuilloToDo/Controllers/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillotodo-watch-library SETTINGS_FILE BUNDLE\n");
        return 2;
    }
    // argv as bytes: QCoreApplication::arguments() would turn a name that is not UTF-8 into another.
    std::filesystem::path bundle = std::filesystem::absolute(argv[2]).lexically_normal();
    if (!bundle.has_filename()) bundle = bundle.parent_path();
    const QUrl url = platform::toFileURL(bundle);
    const char* failure = nullptr;
    {
        quillo::UserDefaults settings(QFile::decodeName(argv[1]));
        quillo::LibraryController libraries(settings);
        libraries.addLibrary(url);
        settings.sync();
        const auto& watched = libraries.watchedLibraries();
        const auto bookmarks =
            quillo::StoredBookmarks(settings, QLatin1String(quillo::LibraryController::kBookmarksKey)).read();
        if (std::none_of(watched.begin(), watched.end(),
                         [&](const quillo::WatchedLibrary* library) { return library->url() == url; })) {
            failure = "is no library bundle (a folder whose name ends in .fcpbundle)";
        } else if (bookmarks.count(QByteArray::fromStdString(bundle.native())) == 0) {
            failure = "cannot be remembered: it does not exist";
        } else if (settings.status() != QSettings::NoError) {
            failure = "is not saved: the settings file cannot be written";
        }
    }
    if (failure) {
        std::fprintf(stderr, "quillotodo-watch-library: %s %s\n", bundle.c_str(), failure);
        return 1;
    }
    return 0;
}
