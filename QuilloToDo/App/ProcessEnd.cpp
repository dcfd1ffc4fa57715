#include "QuilloToDo/App/ProcessEnd.h"

#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"

#include "BrimlockCore/Database/PrivateCopyFolder.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace quillo {

ProcessEnd::~ProcessEnd() {
    // Copies of event databases being made or read go first: a read left running cannot remove its own.
    brimlock::PrivateCopyFolder::removeAll();
    // Nothing on the global pool writes what must outlive the process: the services that write files
    // wait for their own threads as they end.
    if (LibraryReadWatch::readsLeftRunning() == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0) return;
    std::fflush(nullptr);
    std::_Exit(status_);
}

}  // namespace quillo
