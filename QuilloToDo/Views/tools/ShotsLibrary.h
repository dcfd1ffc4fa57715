#pragma once

#include "QuilloToDo/Controllers/IndexController.h"
#include "QuilloToDo/Controllers/PostlabLibraryLocator.h"
#include "QuilloToDo/IPC/TodoIPCServer.h"
#include "testing/ScreenshotRun.h"

namespace quillo {

// What the views over a screenshot tool's library take beside their settings: the index, its
// to-dos refreshed in before the first picture, an IPC server that announces nothing and a locator.
struct ShotsLibrary {
    explicit ShotsLibrary(const ScannedLibrarySource& library) {
        const auto refreshed = index.refresh({library});
        ScreenshotRun::settle([&] { return refreshed.isFinished(); });
    }

    IndexController index;
    TodoIPCServer ipcServer{nullptr, TodoIPCServer::Announcement::none};
    PostlabLibraryLocator locator;
};

}  // namespace quillo
