#pragma once

#include <string>

namespace quillo {

// An event of a scan no read of which saw one whole version of its database: it kept what the scan
// before read of it, none when there was none.
struct EventNotReadWhole {
    std::string libraryName;
    std::string eventName;
    std::string reason;  // why, as brimlock::StoreSnapshot::Failure::reason() says it

    bool operator==(const EventNotReadWhole&) const = default;
};

}  // namespace quillo
