#pragma once

#include <QList>
#include <QString>

namespace quillo {

// A watched library the window has nothing of, and why, in the words its card shows: the list's
// notice and the Status panel name it, so that a library that is gone never reads as a filter.
struct UnavailableLibrary {
    QString name;
    QString reason;

    bool operator==(const UnavailableLibrary&) const = default;
};

using UnavailableLibraries = QList<UnavailableLibrary>;

}  // namespace quillo
