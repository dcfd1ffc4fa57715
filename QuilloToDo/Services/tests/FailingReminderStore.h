#pragma once

#include "Platform/Reminders/ReminderStore.h"
#include "Platform/Reminders/ReminderStoreError.h"
#include "testing/NoFreeFileDescriptors.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

namespace fs = std::filesystem;

// Fails its n-th reminder save or its n-th file write (counted from 1), as a store that runs out of
// room would; counts the lookups of many reminders.
class FailingStore : public platform::ReminderStore {
public:
    using ReminderStore::ReminderStore;
    int failAt = 0;
    int failWriteAt = 0;
    int writes = 0;
    mutable int lookups = 0;
    std::function<void()> beforeLookup;  // on the worker, before each lookup
    // Lookups run with no file descriptor to spare.
    bool lookupsRunOutOfDescriptors = false;
    // From this write on (counted like failWriteAt) the process has no file descriptor to spare,
    // until the test resets `exhausted`.
    int runOutOfDescriptorsAtWrite = 0;
    mutable std::optional<testing::NoFreeFileDescriptors> exhausted;
    // Descriptors run out at that write come back after the next lookup (the sanitizers need one to
    // check the calls made afterwards).
    bool descriptorsBackAfterLookup = false;
    // Called where the failing write would have begun: what the disk holds if the process died there.
    std::function<void()> beforeFailedWrite;
    // On the worker, before each file is written.
    std::function<void(const fs::path&)> beforeWrite;

    void saveReminder(const platform::Reminder& reminder) override {
        if (++saves == failAt) throw platform::ReminderStoreError("The disk is full.");
        ReminderStore::saveReminder(reminder);
    }
    std::vector<platform::ReminderLookup> calendarItemsWithIdentifiers(
        const std::vector<std::string>& identifiers) const override {
        ++lookups;
        if (beforeLookup) beforeLookup();
        std::optional<testing::NoFreeFileDescriptors> limit;
        if (lookupsRunOutOfDescriptors) limit.emplace();
        auto found = ReminderStore::calendarItemsWithIdentifiers(identifiers);
        if (descriptorsBackAfterLookup) exhausted.reset();
        return found;
    }

protected:
    bool writeFile(const fs::path& target, std::string_view bytes,
                   std::optional<std::string_view> unchangedFrom) override {
        if (++writes == failWriteAt) {
            if (beforeFailedWrite) beforeFailedWrite();
            throw platform::ReminderStoreError("The disk is full.");
        }
        if (writes == runOutOfDescriptorsAtWrite) exhausted.emplace();
        if (beforeWrite) beforeWrite(target);
        return ReminderStore::writeFile(target, bytes, unchangedFrom);
    }

private:
    int saves = 0;
};

}  // namespace quillo
