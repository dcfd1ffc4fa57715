#include "Platform/Reminders/ReminderStore.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/SmallFile.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/Reminders/ReminderStoreError.h"
#include "Platform/Reminders/VTodoCoding.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLocalSourceIdentifier = "local";
constexpr const char* kDisplayNameFile = "displayname";
// Larger files are not ours to read whole; no reminder comes near this.
constexpr std::uintmax_t kMaximumFileSize = 16 * 1024 * 1024;

// A name that stays one visible entry inside its folder: never a path, never "." or "..".
bool isPlainName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The path for the user; a symbolic link with where it leads, which may be a disk not mounted now.
std::string described(const fs::path& path) {
    std::error_code noLink;
    const fs::path target = fs::read_symlink(path, noLink);
    return noLink ? path.string() : path.string() + " (a link to " + target.string() + ")";
}

std::string errorText(const std::string& what, const fs::path& path, int error) {
    return what + " " + described(path) + ": " + std::strerror(error);
}

// A reminder file, a list's title; what cannot be read says why in `failure`.
struct StoredFile : SmallFile {
    std::string failure;
};

StoredFile readSmallFile(const fs::path& path) {
    StoredFile file{SmallFile::read(path, kMaximumFileSize), {}};
    if (file.state == SmallFile::State::failed) file.failure = errorText("Could not read", path, file.error);
    if (file.state == SmallFile::State::tooLarge)
        file.failure = "Could not read " + described(path) + ": it is larger than 16 MiB";
    return file;
}

ReminderLookup found(Reminder reminder) { return ReminderLookup{.reminder = std::move(reminder)}; }
ReminderLookup unreadable(std::string reason) { return ReminderLookup{.unreadableReason = std::move(reason)}; }

// The reminder `identifier` in `folder`/`file`. Gone when no such file is there (or it holds another
// kind of item). Not known when it could not be opened or read, is too large to read, or holds no
// VTODO that can be parsed: rewritten from what was understood of it, it would lose the completion
// another client gave it and everything else it holds.
ReminderLookup readReminder(const fs::path& root, const std::string& folder, const std::string& file,
                            const std::string& identifier) {
    const fs::path path = root / folder / file;
    const StoredFile read = readSmallFile(path);
    switch (read.state) {
    case SmallFile::State::missing:
    case SmallFile::State::notRegular: return {};
    case SmallFile::State::failed:
    case SmallFile::State::tooLarge: return unreadable(read.failure);
    case SmallFile::State::read: break;
    }
    auto reminder = VTodoCoding::read(read.bytes, identifier, folder);
    if (!reminder) {
        if (VTodoCoding::holdsOtherItem(read.bytes)) return {};
        return unreadable("Could not read " + described(path) + ": it holds no reminder that can be parsed");
    }
    reminder->storedFileName = file;
    return found(std::move(*reminder));
}

// The names in a folder, ordered, that `keep` accepts. A folder that is not there (or is no folder)
// has no names; one that cannot be listed whole has a failure saying why.
struct Listing {
    std::vector<std::string> names;
    std::optional<std::string> failure;
    // The first entry whose kind could not be told, and why: what it holds is not known either.
    std::optional<std::string> entryFailure;

    const std::optional<std::string>& anyFailure() const { return failure ? failure : entryFailure; }
};

// `keep` gives the name to list for an entry, or nothing; it may report an entry failure, and the
// listing goes on.
template <class Keep>
Listing listFolder(const fs::path& folder, Keep keep) {
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return listing;
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        if (auto name = keep(*it, listing.entryFailure)) listing.names.push_back(std::move(*name));
    }
    if (error) listing.failure = "Could not list " + folder.string() + ": " + error.message();
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

// The list folders under `root`. An entry whose kind cannot be told may be a list: that is a failure
// too, as what it holds is not known. So is a link that leads nowhere (to a disk not mounted now):
// the list is there, out of reach.
Listing listFolders(const fs::path& root) {
    return listFolder(
        root, [](const fs::directory_entry& entry, std::optional<std::string>& failure) -> std::optional<std::string> {
            std::string name = entry.path().filename().string();
            if (!isPlainName(name)) return std::nullopt;
            struct stat status {};
            if (::stat(entry.path().c_str(), &status) == 0) {
                if (S_ISDIR(status.st_mode)) return name;
                return std::nullopt;
            }
            const int error = errno;
            struct stat link {};
            // Gone since it was listed.
            if (error == ENOENT && ::lstat(entry.path().c_str(), &link) != 0) return std::nullopt;
            if (!failure) failure = errorText("Could not list", entry.path(), error);
            return std::nullopt;
        });
}

// The names of the reminder files in one list folder.
Listing listReminderFiles(const fs::path& folder) {
    return listFolder(folder,
                      [](const fs::directory_entry& entry, std::optional<std::string>&) -> std::optional<std::string> {
                          if (entry.path().extension() != ".ics") return std::nullopt;
                          return entry.path().filename().string();
                      });
}

std::string stemOf(const std::string& file) { return file.substr(0, file.size() - std::strlen(".ics")); }

// Where a file is written to: through a symbolic link, the file it leads to, so that the link stays
// and what it leads to changes. A link that leads nowhere is itself replaced.
fs::path writtenPath(const fs::path& file) {
    std::error_code error;
    if (!fs::is_symlink(file, error)) return file;
    fs::path resolved = fs::canonical(file, error);
    return error ? file : resolved;
}

// The file no longer holds what was read from it: another client changed it meanwhile.
struct ChangedSinceRead {};

void syncFolderOrThrow(const fs::path& folder) {
    if (auto failure = syncFolder(folder)) throw ReminderStoreError(*failure);
}

bool isWritableFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error) && ::access(path.c_str(), W_OK) == 0;
}

std::string trimmedTitle(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return sanitizedUTF8(text);
}

}  // namespace

ReminderStore::ReminderStore(fs::path root) : root_(std::move(root)) {}

ReminderStore::~ReminderStore() = default;

fs::path ReminderStore::defaultRoot() {
    if (const char* override = std::getenv("QUILLOTODO_REMINDERS_DIR"); override != nullptr && *override != '\0') {
        return override;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return fs::path(data) / "calendars";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "/") / ".local" / "share" / "calendars";
}

ReminderAuthorizationStatus ReminderStore::authorizationStatus() const {
    std::error_code error;
    if (!fs::exists(root_, error)) return ReminderAuthorizationStatus::notDetermined;
    return isWritableFolder(root_) ? ReminderAuthorizationStatus::fullAccess : ReminderAuthorizationStatus::denied;
}

bool ReminderStore::requestFullAccess() {
    std::error_code error;
    fs::create_directories(root_, error);
    if (error) {
        throw ReminderStoreError("The reminders folder " + root_.string() + " cannot be created: " + error.message() +
                                 ".");
    }
    return authorizationStatus() == ReminderAuthorizationStatus::fullAccess;
}

std::vector<ReminderCalendar> ReminderStore::calendars() const {
    const Listing folders = listFolders(root_);
    if (folders.anyFailure()) throw ReminderStoreError(*folders.anyFailure());
    if (const auto missing = missingCalendar(folders.names)) throw ReminderStoreError(*missing);
    return calendarsNamed(folders.names);
}

std::optional<std::string> ReminderStore::missingCalendar(const std::vector<std::string>& folders) const {
    for (const auto& known : knownCalendars_) {
        if (std::binary_search(folders.begin(), folders.end(), known)) continue;
        return "Could not find the list " + (root_ / known).string() +
               ": its folder is missing; is the disk it is on mounted?";
    }
    return std::nullopt;
}

std::vector<ReminderCalendar> ReminderStore::reachableCalendars() const {
    const Listing folders = listFolders(root_);
    if (folders.failure) throw ReminderStoreError(*folders.failure);
    return calendarsNamed(folders.names);
}

std::vector<ReminderCalendar> ReminderStore::calendarsNamed(const std::vector<std::string>& folders) const {
    std::vector<ReminderCalendar> lists;
    for (const auto& name : folders) {
        if (auto list = calendarWithIdentifier(name)) lists.push_back(std::move(*list));
    }
    return lists;
}

std::optional<ReminderCalendar> ReminderStore::calendarWithIdentifier(const std::string& identifier) const {
    if (!isPlainName(identifier)) return std::nullopt;
    const fs::path folder = root_ / identifier;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    const StoredFile title = readSmallFile(folder / kDisplayNameFile);
    return ReminderCalendar{
        .calendarIdentifier = identifier,
        .title = title.state == SmallFile::State::read ? trimmedTitle(title.bytes) : sanitizedUTF8(identifier),
        .allowsContentModifications = isWritableFolder(folder),
        .sourceIdentifier = kLocalSourceIdentifier};
}

std::vector<ReminderSource> ReminderStore::sources() const {
    return {ReminderSource{
        .sourceIdentifier = kLocalSourceIdentifier, .sourceType = ReminderSource::Type::local, .title = "Local"}};
}

ReminderCalendar ReminderStore::newCalendar() const {
    ReminderCalendar calendar;
    calendar.calendarIdentifier = UUID::random().uuidString();
    calendar.sourceIdentifier = kLocalSourceIdentifier;
    return calendar;
}

void ReminderStore::saveCalendar(const ReminderCalendar& calendar) {
    if (!isPlainName(calendar.calendarIdentifier)) throw ReminderStoreError("The list has no valid identifier.");
    std::erase_if(pendingCalendars_,
                  [&](const auto& c) { return c.calendarIdentifier == calendar.calendarIdentifier; });
    pendingCalendars_.push_back(calendar);
}

const Reminder* ReminderStore::pendingReminder(const std::string& identifier) const {
    const auto pending = pendingReminders_.find(identifier);
    return pending != pendingReminders_.end() ? &pending->second : nullptr;
}

ReminderLookup ReminderStore::calendarItemWithIdentifier(const std::string& identifier) const {
    return calendarItemsWithIdentifiers({identifier}).front();
}

std::vector<ReminderLookup> ReminderStore::calendarItemsWithIdentifiers(
    const std::vector<std::string>& identifiers) const {
    std::vector<ReminderLookup> lookups(identifiers.size());
    std::vector<std::string> onDisk;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (const Reminder* pending = pendingReminder(identifiers[i])) {
            lookups[i] = found(*pending);
        } else {
            onDisk.push_back(identifiers[i]);
        }
    }
    if (onDisk.empty()) return lookups;
    auto read = lookUpFiles(onDisk);
    for (std::size_t i = 0, next = 0; i < identifiers.size(); ++i) {
        if (pendingReminder(identifiers[i]) == nullptr) lookups[i] = std::move(read[next++]);
    }
    return lookups;
}

std::vector<ReminderLookup> ReminderStore::lookUpFiles(const std::vector<std::string>& identifiers) const {
    std::vector<ReminderLookup> lookups(identifiers.size());
    std::unordered_set<std::string> onDisk;
    for (const auto& identifier : identifiers) {
        if (isPlainName(identifier)) onDisk.insert(identifier);
    }
    // A file listed and gone when read may have moved to another list meanwhile (todoman's move, a
    // sync): the lists are looked at again before anything counts as gone.
    constexpr int kLooks = 5;
    for (int look = 1; !onDisk.empty(); ++look) {
        bool vanished = false;
        auto found = lookUpListed(onDisk, vanished);
        for (std::size_t i = 0; i < identifiers.size(); ++i) {
            const auto lookup = found.find(identifiers[i]);
            if (lookup == found.end()) continue;
            if (!lookup->second.isGone() || !vanished) {
                lookups[i] = lookup->second;
            } else if (look == kLooks) {
                lookups[i] = unreadable("Could not read the reminders in " + root_.string() +
                                        ": their files kept moving while they were read");
            } else {
                continue;
            }
            onDisk.erase(identifiers[i]);
        }
    }
    return lookups;
}

std::unordered_map<std::string, ReminderLookup> ReminderStore::lookUpListed(
    const std::unordered_set<std::string>& onDisk, bool& vanished) const {
    // Which file in which folder holds each reminder, from one listing of each list folder: the
    // one named after it, the first list winning. What a list that could not be listed holds is not
    // known: a reminder found in none is then not known to be gone. Nor is one while a list that held
    // reminders is missing (its folder, or every folder where the root is a share not mounted now).
    // When the root or a list folder changed meanwhile (a file renamed in or out), what was not found
    // may have been passed by: `vanished` then too.
    const auto changedSince = [](const fs::path& folder, const timespec& before) {
        struct stat now {};
        return ::stat(folder.c_str(), &now) == 0 &&
               (now.st_mtim.tv_sec != before.tv_sec || now.st_mtim.tv_nsec != before.tv_nsec);
    };
    const auto modified = [](const fs::path& folder) {
        struct stat status {};
        return ::stat(folder.c_str(), &status) == 0 ? status.st_mtim : timespec{};
    };
    std::vector<std::pair<fs::path, timespec>> looked{{root_, modified(root_)}};
    const Listing folders = listFolders(root_);
    for (const auto& folder : folders.names) looked.emplace_back(root_ / folder, modified(root_ / folder));
    std::optional<std::string> failure = folders.anyFailure();
    if (!failure) failure = missingCalendar(folders.names);
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    using File = std::pair<std::string, std::string>;  // folder, name
    std::unordered_map<std::string, File> where;
    for (const auto& folder : folders.names) {
        Listing files = listReminderFiles(root_ / folder);
        if (files.anyFailure() && !failure) failure = files.anyFailure();
        for (const auto& name : files.names) {
            if (onDisk.contains(stemOf(name))) where.try_emplace(stemOf(name), folder, name);
        }
        lists.emplace_back(folder, std::move(files.names));
    }
    // A vdir names a reminder by the UID inside its file, not by the file's name: another client may
    // have renamed it. Only then is every other file read, and what cannot be read, or holds no
    // VTODO that can be parsed, may be it.
    std::unordered_set<std::string> missing;
    for (const auto& identifier : onDisk) {
        if (!where.contains(identifier)) missing.insert(identifier);
    }
    for (auto list = lists.begin(); !missing.empty() && list != lists.end(); ++list) {
        for (const auto& name : list->second) {
            const auto named = where.find(stemOf(name));
            if (name.front() == '.' || (named != where.end() && named->second == File(list->first, name))) continue;
            const fs::path path = root_ / list->first / name;
            const StoredFile file = readSmallFile(path);
            if (!file.failure.empty() && !failure) failure = file.failure;
            if (file.state == SmallFile::State::missing) vanished = true;
            if (file.state != SmallFile::State::read) continue;
            const auto uid = VTodoCoding::identifier(file.bytes);
            if (!uid && !failure && !VTodoCoding::holdsOtherItem(file.bytes))
                failure = "Could not read " + described(path) + ": it holds no reminder that can be parsed";
            if (uid && missing.erase(*uid) > 0) where.try_emplace(*uid, list->first, name);
            if (missing.empty()) break;
        }
    }
    for (const auto& [folder, before] : looked) vanished = vanished || changedSince(folder, before);
    std::unordered_map<std::string, ReminderLookup> lookups;
    for (const auto& identifier : onDisk) {
        ReminderLookup& lookup = lookups[identifier];
        if (const auto file = where.find(identifier); file != where.end()) {
            lookup = readReminder(root_, file->second.first, file->second.second, identifier);
            if (lookup.isGone() && !fs::exists(root_ / file->second.first / file->second.second)) vanished = true;
        } else if (failure) {
            lookup = unreadable(*failure);
        }
    }
    return lookups;
}

Reminder ReminderStore::newReminder() const {
    Reminder reminder;
    reminder.calendarItemIdentifier = UUID::random().uuidString();
    return reminder;
}

void ReminderStore::saveReminder(const Reminder& reminder) {
    if (!isPlainName(reminder.calendarItemIdentifier))
        throw ReminderStoreError("The reminder has no valid identifier.");
    const bool listPending = std::any_of(pendingCalendars_.begin(), pendingCalendars_.end(), [&](const auto& c) {
        return c.calendarIdentifier == reminder.calendarIdentifier;
    });
    if (!listPending) {
        const auto list = calendarWithIdentifier(reminder.calendarIdentifier);
        if (!list) throw ReminderStoreError("The reminder's list does not exist.");
        if (!list->allowsContentModifications) throw ReminderStoreError("The reminder's list cannot be changed.");
    }
    if (pendingReminders_.insert_or_assign(reminder.calendarItemIdentifier, reminder).second) {
        pendingOrder_.push_back(reminder.calendarItemIdentifier);
    }
}

bool ReminderStore::writeFile(const fs::path& target, std::string_view bytes,
                              std::optional<std::string_view> unchangedFrom) {
    const fs::path written = writtenPath(target);
    bool changed = false;
    const auto lookLast = [&] {
        if (!unchangedFrom) return;
        const StoredFile now = readSmallFile(written);
        if (now.state != SmallFile::State::read || now.bytes != *unchangedFrom) throw ChangedSinceRead{};
    };
    std::optional<std::string> failure;
    try {
        failure = replaceFileAtomically(written, bytes, lookLast, FolderSync::byCaller);
    } catch (const ChangedSinceRead&) {
        changed = true;
    }
    if (failure) throw ReminderStoreError(*failure);
    if (!changed) unsyncedFolders_.insert(written.parent_path());
    return !changed;
}

std::optional<std::string> ReminderStore::syncFolders() {
    std::optional<std::string> failure;
    for (const auto& folder : unsyncedFolders_) {
        if (auto failed = syncFolder(folder); failed && !failure) failure = std::move(failed);
    }
    unsyncedFolders_.clear();
    return failure;
}

void ReminderStore::commitCalendar(const ReminderCalendar& calendar) {
    const fs::path folder = root_ / calendar.calendarIdentifier;
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        writeFile(folder / kDisplayNameFile, calendar.title, std::nullopt);
        return;
    }
    // Made under a hidden name and renamed when complete: a list appears with its title or not at all.
    const fs::path building = root_ / ("." + calendar.calendarIdentifier + ".tmp");
    fs::remove_all(building, error);
    fs::create_directories(building, error);
    if (error) throw ReminderStoreError("Could not create the list " + folder.string() + ": " + error.message());
    try {
        writeFile(building / kDisplayNameFile, calendar.title, std::nullopt);
        unsyncedFolders_.erase(building);
        syncFolderOrThrow(building);  // now: after the rename below, this name is gone
    } catch (...) {
        fs::remove_all(building, error);
        throw;
    }
    fs::rename(building, folder, error);
    if (error) {
        const std::string reason = error.message();
        fs::remove_all(building, error);
        throw ReminderStoreError("Could not create the list " + folder.string() + ": " + reason);
    }
    unsyncedFolders_.insert(root_);
}

void ReminderStore::moveReminderFile(Reminder& reminder) {
    const fs::path stored = root_ / reminder.storedCalendarIdentifier / reminder.storedFileName;
    const fs::path folder = root_ / reminder.calendarIdentifier;
    std::error_code error;
    const auto taken = [&](const fs::path& path) { return fs::exists(path, error) || fs::is_symlink(path, error); };
    // Another reminder's file of that name stays: this one takes the name a new one would have. A
    // file there under that name too holds another reminder or an edit made there: it stays as well.
    if (taken(folder / reminder.storedFileName)) reminder.storedFileName = reminder.calendarItemIdentifier + ".ics";
    const fs::path target = folder / reminder.storedFileName;
    const auto failed = [&](const std::string& why) {
        return ReminderStoreError("Could not move the reminder " + stored.string() + ": " + why);
    };
    const fs::path linkedTo = fs::is_symlink(stored, error) ? writtenPath(stored) : fs::path();
    // Never over a file that appeared there meanwhile.
    error.assign(::renameat2(AT_FDCWD, stored.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno,
                 std::generic_category());
    if (error == std::errc::cross_device_link) {
        // Copied as it is now: the rewrite that follows sees whether it changed since it was read.
        // Only what was read whole is copied: one grown too large, or put out of reach, stays where it is.
        const StoredFile now = readSmallFile(stored);
        if (now.state == SmallFile::State::read) {
            if (taken(target)) throw failed(described(target) + " is in the way");
            writeFile(target, now.bytes, std::nullopt);
            if (::unlink(stored.c_str()) != 0) {
                // One copy, not two: the next export would write over what is done in the other.
                const int why = errno;
                std::error_code ignored;
                fs::remove(target, ignored);
                throw failed(std::strerror(why));
            }
            unsyncedFolders_.insert(stored.parent_path());
        } else if (now.state != SmallFile::State::missing) {
            throw ReminderStoreError(now.failure.empty() ? "Could not move the reminder " + stored.string() +
                                                               ": it is no longer a regular file"
                                                         : now.failure);
        }
    } else if (error == std::errc::file_exists) {
        throw failed(described(target) + " is in the way");
    } else if (error && error != std::errc::no_such_file_or_directory) {
        throw failed(error.message());
    } else if (!error) {
        unsyncedFolders_.insert({stored.parent_path(), target.parent_path()});
        // A link that led elsewhere relative to its old folder leads there from the new one.
        if (!linkedTo.empty() && writtenPath(target) != linkedTo) {
            const fs::path link = folder / ("." + reminder.storedFileName + "." + UUID::random().uuidString() + ".tmp");
            fs::create_symlink(linkedTo, link, error);
            if (!error) fs::rename(link, target, error);
            if (error) {
                fs::remove(link, error);
                throw failed(error.message());
            }
        }
    }
    reminder.storedCalendarIdentifier = reminder.calendarIdentifier;
}

void ReminderStore::commitReminder(Reminder reminder, Reminder::Date now) {
    if (reminder.storedFileName.empty()) reminder.storedFileName = reminder.calendarItemIdentifier + ".ics";
    bool wasRead = !reminder.storedText.empty();
    // Bounded: a file another client rewrites without end is not worth an export that never ends.
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        // Moved first, rewritten after: at every moment the reminder has exactly one file.
        if (!reminder.storedCalendarIdentifier.empty() &&
            reminder.storedCalendarIdentifier != reminder.calendarIdentifier)
            moveReminderFile(reminder);
        const fs::path target = root_ / reminder.calendarIdentifier / reminder.storedFileName;
        const auto read = wasRead ? std::optional<std::string_view>(reminder.storedText) : std::nullopt;
        if (writeFile(target, VTodoCoding::write(reminder, now), read)) return;
        if (attempt == kAttempts) {
            throw ReminderStoreError("Could not write " + target.string() +
                                     ": another program changed it again each time it was read.");
        }
        if (auto again = readAgain(reminder)) {
            reminder = std::move(*again);
            wasRead = !reminder.storedText.empty();
        } else {
            // Deleted meanwhile: written as the export means it, as a deleted one is made anew.
            reminder.storedCalendarIdentifier = reminder.calendarIdentifier;
            wasRead = false;
        }
    }
}

std::optional<Reminder> ReminderStore::readAgain(const Reminder& saved) const {
    ReminderLookup now = lookUpFiles({saved.calendarItemIdentifier}).front();
    if (now.unreadableReason) throw ReminderStoreError(*now.unreadableReason);
    if (!now.reminder) return std::nullopt;
    // The save goes onto the file as it is now, and what another client changed there stays: the
    // save's list, title, notes and priority replace what they were, its completion only where the
    // save changed it.
    Reminder merged = std::move(*now.reminder);
    const auto before =
        VTodoCoding::read(saved.storedText, saved.calendarItemIdentifier, saved.storedCalendarIdentifier);
    merged.calendarIdentifier = saved.calendarIdentifier;
    merged.title = saved.title;
    merged.notes = saved.notes;
    merged.priority = saved.priority;
    if (!before || before->isCompleted != saved.isCompleted ||
        (saved.isCompleted && before->completionDate != saved.completionDate)) {
        merged.isCompleted = saved.isCompleted;
        merged.completionDate = saved.completionDate;
    }
    return merged;
}

void ReminderStore::commit() {
    const auto now = Reminder::Date::clock::now();
    try {
        while (!pendingCalendars_.empty()) {
            commitCalendar(pendingCalendars_.front());
            pendingCalendars_.erase(pendingCalendars_.begin());
        }
        while (!pendingOrder_.empty()) {
            const auto pending = pendingReminders_.find(pendingOrder_.front());
            commitReminder(pending->second, now);
            pendingReminders_.erase(pending);
            pendingOrder_.pop_front();
        }
    } catch (...) {
        // What was written stays written, durably as far as it goes; the first failure is the one to report.
        syncFolders();
        throw;
    }
    if (auto failure = syncFolders()) throw ReminderStoreError(*failure);
}

void ReminderStore::removeLeftovers() const {
    std::error_code error;
    // A list made under its hidden name, ".<identifier>.tmp", whose commit never renamed it.
    const auto halfMade = [](const std::string& name) {
        constexpr std::string_view suffix = ".tmp";
        return name.size() == 1 + 36 + suffix.size() && name.front() == '.' && name.ends_with(suffix) &&
               UUID::parse(std::string_view(name).substr(1, 36));
    };
    for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (halfMade(it->path().filename().string()) && it->is_directory(ignored)) fs::remove_all(it->path(), ignored);
    }
    for (const auto& folder : listFolders(root_).names) {
        for (fs::directory_iterator it(root_ / folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (replacedFileName(it->path().filename().string()) && !it->is_directory(ignored))
                fs::remove(it->path(), ignored);
        }
    }
}

void ReminderStore::reset() {
    pendingCalendars_.clear();
    pendingReminders_.clear();
    pendingOrder_.clear();
}

}  // namespace platform
