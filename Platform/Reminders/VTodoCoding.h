#pragma once

#include "Platform/Reminders/Reminder.h"

#include <optional>
#include <string>
#include <string_view>

// Reading and writing one reminder as an iCalendar object holding a VTODO (RFC 5545), through
// libical. Text read from a file is made well-formed UTF-8.
namespace platform::VTodoCoding {

// The first VTODO of `text`, `text` as its stored text; nothing when `text` holds no VTODO that
// libical can parse. STATUS:COMPLETED or a COMPLETED property marks it completed; the priority is
// kept only when it is 1 to 9.
std::optional<Reminder> read(std::string_view text, const std::string& identifier,
                             const std::string& calendarIdentifier);

// Whether `text` holds an event or a journal entry and no VTODO: a calendar item of another kind,
// not a damaged reminder.
bool holdsOtherItem(std::string_view text);

// The UID of the first VTODO of `text`, if it has one.
std::optional<std::string> identifier(std::string_view text);

// The calendar to store for `reminder`: its stored text with SUMMARY, DESCRIPTION, PRIORITY, DTSTAMP
// and LAST-MODIFIED replaced and every other line left as it stands, also what libical cannot parse,
// a byte-order mark and a VTODO with no VCALENDAR around it; a new calendar with UID
// `calendarItemIdentifier` when the stored text holds no VTODO. STATUS, COMPLETED and PERCENT-COMPLETE
// change only with the completion: marked completed, it gets its completion date (`now` when it has
// none); unmarked, it needs action again; a changed completion date replaces COMPLETED. `now` stamps it.
std::string write(const Reminder& reminder, Reminder::Date now);

}  // namespace platform::VTodoCoding
