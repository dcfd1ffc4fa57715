#include "BrimlockCore/Database/StoreSnapshotShelf.h"

namespace brimlock {

std::shared_ptr<const StoreSnapshot> StoreSnapshotShelf::take(const std::filesystem::path& database,
                                                              StoreSnapshot::Failure* failure) {
    std::shared_ptr<const StoreSnapshot> shelved;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(database); found != entries_.end()) {
            shelved = found->second.snapshot;
            if (--found->second.readersLeft <= 0) entries_.erase(found);
        }
    }
    // Looked at outside the lock: on a share that takes a while. A version written since is copied anew.
    if (shelved && shelved->current()) return shelved;
    auto taken = StoreSnapshot::take(database, failure);
    if (!taken) return nullptr;
    auto snapshot = std::make_shared<const StoreSnapshot>(std::move(*taken));
    if (snapshot->isCopy() && !shelved && readers_ > 1) {
        const std::lock_guard lock(mutex_);
        entries_.insert_or_assign(database, Entry{snapshot, readers_ - 1});
    }
    return snapshot;
}

}  // namespace brimlock
