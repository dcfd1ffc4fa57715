#pragma once

#include "Platform/Reminders/Reminder.h"
#include "Platform/Reminders/ReminderAuthorizationStatus.h"
#include "Platform/Reminders/ReminderCalendar.h"
#include "Platform/Reminders/ReminderLookup.h"
#include "Platform/Reminders/ReminderSource.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

// The reminders database: a vdir of iCalendar files, the layout todoman reads and vdirsyncer syncs
// with CalDAV servers. The root folder holds one folder per list, named by the list's
// identifier, with the list's title in a "displayname" file; each reminder is "<UID>.ics" in its
// list's folder. The root itself is the one local source; there is no default list for new
// reminders.
//
// Saves are pending until commit(), which writes each file atomically (a temporary file renamed over
// the target, keeping its permissions; through a symbolic link, over the file it leads to; each
// folder written is synced once at the end), makes a new list folder complete under a hidden name
// before renaming it into place, and moves a reminder's file when its list changed; reset() drops
// what is pending. A reminder's file is replaced only while it holds what was read from it: one
// another client changed meanwhile is read again and the save applied to it. Reads see the disk,
// overlaid with pending reminders. Not thread-safe: use one store from one thread at a time; copies
// sharing a root take turns under a ReminderStoreLock. Failures throw ReminderStoreError.
class ReminderStore {
public:
    explicit ReminderStore(std::filesystem::path root);
    virtual ~ReminderStore();
    ReminderStore(const ReminderStore&) = delete;
    ReminderStore& operator=(const ReminderStore&) = delete;

    // $QUILLOTODO_REMINDERS_DIR when set, else $XDG_DATA_HOME/calendars (~/.local/share/calendars).
    static std::filesystem::path defaultRoot();

    const std::filesystem::path& root() const noexcept { return root_; }

    ReminderAuthorizationStatus authorizationStatus() const;
    // Creates the root folder; true when the store grants full access afterwards. Fails with a
    // ReminderStoreError saying why when the folder cannot be created.
    bool requestFullAccess();

    // Every list, ordered by identifier; folders whose names begin with a dot are not lists. Fails
    // when the root cannot be listed (a root that is not there has no lists), or when an entry that
    // may be a list cannot be told (a link that leads nowhere, to a disk not mounted now), or a known
    // list is missing.
    std::vector<ReminderCalendar> calendars() const;
    // calendars() without those that cannot be told: the lists that can be written into now.
    std::vector<ReminderCalendar> reachableCalendars() const;
    std::optional<ReminderCalendar> calendarWithIdentifier(const std::string& identifier) const;
    std::vector<ReminderSource> sources() const;
    std::optional<ReminderCalendar> defaultCalendarForNewReminders() const { return std::nullopt; }
    // A list that is not saved yet, with a fresh identifier, in the local source.
    ReminderCalendar newCalendar() const;
    virtual void saveCalendar(const ReminderCalendar& calendar);

    // The reminder with this identifier in any list, pending ones first: in "<identifier>.ics", else
    // in the file whose VTODO has it as its UID (another client renamed the file). Gone when no list
    // holds either (every list folder was listed, every file read) or its file holds an event or a
    // journal entry instead; an identifier that could name a path outside a list folder names
    // nothing. Not known when its file cannot be opened or read (a link to a disk not mounted now), is
    // too large to read or holds no VTODO that can be parsed, or when it is in no file that could be
    // read and some file, list folder or the root could not be (a list folder that is a link leading
    // nowhere is one that could not be listed), or a known list is missing. A file listed and gone
    // when read, or a folder changed while looked at, sends the lookup round again, a few times at most.
    ReminderLookup calendarItemWithIdentifier(const std::string& identifier) const;
    // calendarItemWithIdentifier for each identifier, in their order, listing each list folder once.
    virtual std::vector<ReminderLookup> calendarItemsWithIdentifiers(const std::vector<std::string>& identifiers) const;
    // The lists that held reminders the caller knows of: while one of them is missing (its folder gone,
    // or the root empty, as a share not mounted now leaves its mount point), what it held is out of
    // reach, and lookups find no reminder gone.
    void setKnownCalendars(std::set<std::string> identifiers) { knownCalendars_ = std::move(identifiers); }
    // A reminder that is not saved yet, with a fresh identifier.
    Reminder newReminder() const;
    // Fails when the reminder's list neither exists nor is pending.
    virtual void saveReminder(const Reminder& reminder);

    // Writes what is pending, lists first. A failure stops it: what was written stays written and
    // leaves the pending changes, the rest stays pending. A reminder file that changes again each
    // time it is read fails it after a few tries.
    virtual void commit();
    void reset();

    // Removes the hidden temporary files and half-made lists that commits killed midway left in the
    // root and its lists. Only while no commit runs on the root: under its ReminderStoreLock.
    void removeLeftovers() const;

protected:
    // Each file of a commit goes through here, written atomically; its folder is synced at the end
    // of the commit. With `unchangedFrom`, only while the file holds it, looked at last before the
    // rename: false, and nothing written, when it does not.
    virtual bool writeFile(const std::filesystem::path& target, std::string_view bytes,
                           std::optional<std::string_view> unchangedFrom);

private:
    std::vector<ReminderCalendar> calendarsNamed(const std::vector<std::string>& folders) const;
    // Why a known list is out of reach, when one is not among the ordered list folders.
    std::optional<std::string> missingCalendar(const std::vector<std::string>& folders) const;
    const Reminder* pendingReminder(const std::string& identifier) const;
    // calendarItemsWithIdentifiers on disk alone.
    std::vector<ReminderLookup> lookUpFiles(const std::vector<std::string>& identifiers) const;
    // One look at the lists for these plain identifiers; `vanished` when a file listed was gone when read
    // or a folder looked at changed meanwhile.
    std::unordered_map<std::string, ReminderLookup> lookUpListed(const std::unordered_set<std::string>& onDisk,
                                                                 bool& vanished) const;
    void commitCalendar(const ReminderCalendar& calendar);
    void commitReminder(Reminder reminder, Reminder::Date now);
    // Into its new list's folder, under its name unless another file there has it.
    void moveReminderFile(Reminder& reminder);
    // The saved reminder applied to its file as it is now; nothing when it is gone.
    std::optional<Reminder> readAgain(const Reminder& saved) const;
    // Syncs the folders written or renamed into since the last time; the first failure, if any.
    std::optional<std::string> syncFolders();

    std::filesystem::path root_;
    std::vector<ReminderCalendar> pendingCalendars_;
    std::unordered_map<std::string, Reminder> pendingReminders_;
    // The identifiers of pendingReminders_ in the order they were first saved.
    std::deque<std::string> pendingOrder_;
    std::set<std::filesystem::path> unsyncedFolders_;
    std::set<std::string> knownCalendars_;
};

}  // namespace platform
