#pragma once

#include "AwaitFuture.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "QuilloToDo/Controllers/StoredBookmarks.h"
#include "QuilloToDo/Controllers/UserDefaults.h"

#include "Platform/QtBridge/QtText.h"
#include "testing/LibraryBuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

namespace quillo::test {

inline QString qPath(const std::filesystem::path& path) { return platform::toQString(path); }
inline QUrl urlOf(const std::filesystem::path& path) { return platform::toFileURL(path); }

// A settings file in a folder of its own, opened as the application opens it, and bundles beside it.
class LibraryControllerTest : public ::testing::Test {
protected:
    std::filesystem::path settingsPath() const { return dir_.path() / "QuilloToDo.conf"; }
    std::unique_ptr<UserDefaults> openSettings() const { return std::make_unique<UserDefaults>(qPath(settingsPath())); }
    // A library bundle with one event, written by the fixture builder under dir/<folder>.
    std::filesystem::path bundle(const std::string& folder, const std::string& name) {
        std::filesystem::create_directories(dir_.path() / folder);
        testing::LibraryBuilder library(dir_.path() / folder, name);
        library.event("Day 1");
        return library.finish();
    }
    // A launch that adds `bundles` to the watched libraries, runs `more` on its controller and ends.
    void launchAdding(std::initializer_list<std::filesystem::path> bundles,
                      const std::function<void(LibraryController&)>& more = {}) const {
        auto settings = openSettings();
        LibraryController controller(*settings);
        for (const auto& path : bundles) controller.addLibrary(urlOf(path));
        EXPECT_TRUE(awaitFuture(controller.bookmarksStored()));
        if (more) more(controller);
    }
    // The paths of the stored bookmarks that can be read.
    QStringList storedPaths() const {
        QStringList paths;
        auto settings = openSettings();
        for (const auto& [path, bookmark] :
             StoredBookmarks(*settings, QLatin1String(LibraryController::kBookmarksKey)).read()) {
            paths.append(QFile::decodeName(path));
        }
        return paths;
    }
    // The URLs a controller on the same settings file restores: the next launch.
    QList<QUrl> restoredURLs() const {
        auto settings = openSettings();
        const LibraryController restarted(*settings);
        QList<QUrl> urls;
        for (const auto* library : restarted.watchedLibraries()) urls.append(library->url());
        return urls;
    }
    QByteArray settingsFile() const {
        QFile file(qPath(settingsPath()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    testing::TemporaryDirectory dir_;
};

}  // namespace quillo::test
