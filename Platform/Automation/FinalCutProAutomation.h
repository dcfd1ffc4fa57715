#pragma once

#include "Platform/Automation/FinalCutProAutomationError.h"
#include "Platform/Automation/OpenLibraryBundles.h"

#include <QString>
#include <QStringList>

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

    // The library bundles the application has open, by process and descriptor, each once. Throws
    // FinalCutProAutomationError: not running; a database path that is not UTF-8 (a failed script
    // run without number, "lsof printed text that is not UTF-8" as the listing's text always was).
    QStringList openLibraries() const;

private:
    QString processName_;
};

}  // namespace platform
