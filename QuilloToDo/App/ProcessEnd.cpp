#include "QuilloToDo/App/ProcessEnd.h"

#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"

#include <cstdio>
#include <cstdlib>

namespace quillo {

ProcessEnd::~ProcessEnd() {
    if (LibraryReadWatch::readsLeftRunning() == 0) return;
    std::fflush(nullptr);
    std::_Exit(status_);
}

}  // namespace quillo
