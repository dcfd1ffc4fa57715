#pragma once

#include <filesystem>
#include <functional>

namespace platform {

// Held for the length of an export or a completion refresh, so that copies of the application that
// share a reminders folder take turns with it: a list name chosen as free stays free until its list
// is made, and a mapping loaded under the lock is saved before another copy loads it. An advisory
// lock (flock) on the hidden file ".QuilloToDo.lock" in the store's root, which no vdir client reads
// and which stays there; the system lets it go when its holder ends, also when it is killed.
class ReminderStoreLock {
public:
    // Waits for the lock, asking `keepWaiting` between tries; fails with ReminderStoreError when it
    // says no (saying that another copy is exporting), or when the lock file can be neither opened
    // nor made.
    ReminderStoreLock(const std::filesystem::path& root, const std::function<bool()>& keepWaiting);
    ~ReminderStoreLock();
    ReminderStoreLock(const ReminderStoreLock&) = delete;
    ReminderStoreLock& operator=(const ReminderStoreLock&) = delete;

private:
    int descriptor_ = -1;
};

}  // namespace platform
