#include "QuilloToDo/App/ProcessEnd.h"

#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace quillo {

ProcessEnd::~ProcessEnd() {
    // Nothing on the global pool writes what must outlive the process: the services that write files
    // wait for their own threads as they end.
    if (LibraryReadWatch::readsLeftRunning() == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0) return;
    std::fflush(nullptr);
    std::_Exit(status_);
}

}  // namespace quillo
