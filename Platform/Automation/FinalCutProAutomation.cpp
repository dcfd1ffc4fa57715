#include "Platform/Automation/FinalCutProAutomation.h"

#include "Platform/Automation/ProcessTable.h"

namespace platform {

FinalCutProAutomation::FinalCutProAutomation(QString processName) : processName_(std::move(processName)) {}

bool FinalCutProAutomation::isRunning() const { return ProcessTable::hasProcessNamed(processName_); }

QStringList FinalCutProAutomation::openLibraries() const {
    if (!isRunning()) throw FinalCutProAutomationError::notRunning();
    auto bundles = OpenLibraryBundles::inOpenFiles(ProcessTable::openFilesOfProcessesNamed(processName_));
    if (!bundles) throw FinalCutProAutomationError::scriptFailed(std::nullopt, "lsof printed text that is not UTF-8");
    return *bundles;
}

}  // namespace platform
