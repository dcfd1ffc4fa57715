// Stores a library bundle as watched in a settings file, as adding it in the window would:
//   quillotodo-watch-library SETTINGS_FILE BUNDLE
// scripts/run gives the application a settings file of its own that watches the demo library.

#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "tools/ToolCommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <cstdio>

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
    const QFileInfo bundle(platform::toQString(quillo::tools::existingPath(kTool, arguments.operands[1])));
    QSettings settings(platform::toQString(std::filesystem::path(arguments.operands[0])), QSettings::IniFormat);
    quillo::LibraryController libraries(settings);
    libraries.addLibrary(QUrl::fromLocalFile(bundle.absoluteFilePath()));
    settings.sync();
    const bool watched = std::any_of(libraries.watchedLibraries().begin(), libraries.watchedLibraries().end(),
                                     [&](const quillo::WatchedLibrary* library) {
                                         return library->url().toLocalFile() == bundle.absoluteFilePath();
                                     });
    if (!watched || settings.status() != QSettings::NoError) {
        std::fprintf(stderr, "quillotodo-watch-library: cannot watch %s\n", qPrintable(bundle.absoluteFilePath()));
        return 1;
    }
    return 0;
}
