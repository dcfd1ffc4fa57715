#pragma once

#include "BrimlockCore/Database/StoreSnapshot.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace brimlock {

// The private copies that the reads of one refresh share (the structure's and the items'): the first
// read of an event that needs one makes it, and it goes once `readers` reads have taken it, or with
// the shelf. Any thread.
class StoreSnapshotShelf {
public:
    explicit StoreSnapshotShelf(int readers) : readers_(readers) {}
    StoreSnapshotShelf(const StoreSnapshotShelf&) = delete;
    StoreSnapshotShelf& operator=(const StoreSnapshotShelf&) = delete;

    // A snapshot of `database`, none when no whole version can be had now (`failure` says why): the
    // copy on the shelf while the database is still that version, else a new one, shelved when it is
    // a copy that other readers will want.
    std::shared_ptr<const StoreSnapshot> take(const std::filesystem::path& database, StoreSnapshot::Failure* failure);

private:
    struct Entry {
        std::shared_ptr<const StoreSnapshot> snapshot;
        int readersLeft;
    };
    const int readers_;
    std::mutex mutex_;
    std::map<std::filesystem::path, Entry> entries_;
};

}  // namespace brimlock
