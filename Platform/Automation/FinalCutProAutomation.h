#pragma once

#include "Platform/Automation/FinalCutProAutomationError.h"
#include "Platform/Automation/OpenLibraryBundles.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

// What stands in for asking Final Cut Pro by Apple Events which libraries it has open: the
// application runs when a process of its command name exists, and its open libraries are the bundles
// whose databases that process holds open, as /proc names them (ProcessTable). Never waits for a
// mount, but reads all of /proc: not on the main thread.
class FinalCutProAutomation {
public:
    explicit FinalCutProAutomation(
        QString processName = QString::fromUtf8(OpenLibraryBundles::kFinalCutProProcessName));

    // A process whose command name (/proc/<pid>/comm, which the system cuts to 15 bytes) is the
    // application's.
    bool isRunning() const;

    // The library bundles the application has open, by process and descriptor, each once, as file
    // URLs that keep their paths' bytes (OpenLibraryBundles). Throws FinalCutProAutomationError when
    // the application is not running.
    QList<QUrl> openLibraries() const;

private:
    QString processName_;
};

}  // namespace platform
