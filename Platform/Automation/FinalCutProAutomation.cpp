#include "Platform/Automation/FinalCutProAutomation.h"

#include "Platform/Automation/ProcessTable.h"

namespace platform {

FinalCutProAutomation::FinalCutProAutomation(QString processName) : processName_(std::move(processName)) {}

bool FinalCutProAutomation::isRunning() const { return ProcessTable::hasProcessNamed(processName_); }

QList<QUrl> FinalCutProAutomation::openLibraries() const {
    if (!isRunning()) throw FinalCutProAutomationError::notRunning();
    return OpenLibraryBundles::inOpenFiles(ProcessTable::openFilesOfProcessesNamed(processName_));
}

}  // namespace platform
