#include "Platform/Reminders/VTodoCoding.h"

#include "Platform/Foundation/UnicodeText.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace platform::VTodoCoding {

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* component) const noexcept { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

Component parse(std::string_view text) {
    // libical reads C strings: a NUL ends the text, as it would for any other client.
    const std::string terminated(text.substr(0, text.find('\0')));
    return Component(icalparser_parse_string(terminated.c_str()));
}

icalcomponent* first(icalcomponent* root, icalcomponent_kind kind) {
    if (root == nullptr) return nullptr;
    if (icalcomponent_isa(root) == kind) return root;
    return icalcomponent_get_first_component(root, kind);
}

icalcomponent* firstTodo(icalcomponent* root) { return first(root, ICAL_VTODO_COMPONENT); }

// An event or a journal entry: a calendar item of another kind, not a damaged reminder.
bool holdsOtherItem(icalcomponent* root) {
    return first(root, ICAL_VEVENT_COMPONENT) != nullptr || first(root, ICAL_VJOURNAL_COMPONENT) != nullptr;
}

// Any STATUS:COMPLETED counts, not only the first STATUS: libical may write a damaged one back in a
// form it then drops, and what is completed must stay so across a rewrite that leaves it alone.
bool isCompleted(icalcomponent* todo) {
    if (icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) != nullptr) return true;
    for (icalproperty* status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY); status != nullptr;
         status = icalcomponent_get_next_property(todo, ICAL_STATUS_PROPERTY)) {
        if (icalproperty_get_status(status) == ICAL_STATUS_COMPLETED) return true;
    }
    return false;
}

// Well-formed UTF-8 without the control characters iCalendar text cannot carry (line feeds and
// tabs it can); libical would drop some of them on writing and keep others.
std::string textValue(std::string_view text) {
    std::string clean = sanitizedUTF8(text);
    std::erase_if(clean,
                  [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7f; });
    return clean;
}

std::optional<std::string> textOf(icalcomponent* todo, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(todo, kind);
    if (property == nullptr) return std::nullopt;
    const icalvalue* value = icalproperty_get_value(property);
    if (value == nullptr || icalvalue_isa(value) != ICAL_TEXT_VALUE) return std::nullopt;
    const char* text = icalvalue_get_text(value);
    return textValue(text != nullptr ? text : "");
}

void removeAll(icalcomponent* component, icalproperty_kind kind) {
    while (icalproperty* property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// Whole seconds since 1970, as stored.
std::time_t storedSeconds(Reminder::Date date) { return std::chrono::system_clock::to_time_t(date); }

icaltimetype utcTime(Reminder::Date date) {
    return icaltime_from_timet_with_zone(storedSeconds(date), 0, icaltimezone_get_utc_timezone());
}

std::optional<Reminder::Date> completionOf(icalcomponent* todo) {
    icalproperty* property = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    if (property == nullptr) return std::nullopt;
    const icaltimetype time = icalproperty_get_completed(property);
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time)) return std::nullopt;
    const icaltimezone* zone = time.zone != nullptr ? time.zone : icaltimezone_get_utc_timezone();
    const auto seconds = static_cast<long long>(icaltime_as_timet_with_zone(time, zone));
    // The clock counts nanoseconds in 64 bits: about 292 years either side of 1970.
    constexpr long long limit =
        std::chrono::duration_cast<std::chrono::seconds>(Reminder::Date::duration::max()).count();
    if (seconds <= -limit || seconds >= limit) return std::nullopt;
    return Reminder::Date(std::chrono::duration_cast<Reminder::Date::duration>(std::chrono::seconds(seconds)));
}

Component calendarShell() {
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//QuilloToDo//Reminders//EN"));
    return calendar;
}

Component newCalendar(const std::string& uid, Reminder::Date now) {
    Component calendar = calendarShell();
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(todo, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(todo, icalproperty_new_created(utcTime(now)));
    icalcomponent_add_component(calendar.get(), todo);
    return calendar;
}

void replaceCompletionDate(icalcomponent* todo, Reminder::Date date) {
    removeAll(todo, ICAL_COMPLETED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(date)));
}

using Kinds = std::vector<icalproperty_kind>;

// Completion is written only when it changed: what another client set (IN-PROCESS, a percentage,
// its own completion date) stays while the reminder's completion stays as it was. The kinds of
// property it replaced.
Kinds writeCompletion(icalcomponent* todo, const Reminder& reminder, bool isNew, Reminder::Date now) {
    const bool wasCompleted = !isNew && isCompleted(todo);
    if (reminder.isCompleted && !wasCompleted) {
        removeAll(todo, ICAL_STATUS_PROPERTY);
        removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
        replaceCompletionDate(todo, reminder.completionDate.value_or(now));
        return {ICAL_STATUS_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_COMPLETED_PROPERTY};
    }
    if (!reminder.isCompleted && (wasCompleted || isNew)) {
        removeAll(todo, ICAL_STATUS_PROPERTY);
        removeAll(todo, ICAL_COMPLETED_PROPERTY);
        removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
        return {ICAL_STATUS_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_COMPLETED_PROPERTY};
    }
    if (reminder.isCompleted && reminder.completionDate) {
        const auto stored = completionOf(todo);
        if (!stored || storedSeconds(*stored) != storedSeconds(*reminder.completionDate)) {
            replaceCompletionDate(todo, *reminder.completionDate);
            return {ICAL_COMPLETED_PROPERTY};
        }
    }
    return {};
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

// One content line of the stored text, with the lines folded into it: where it lies, and its name
// (and for BEGIN and END the component's name), in upper case.
struct ContentLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string name;
    std::string component;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A byte-order mark before the first line belongs to no line: it stays where it is.
std::vector<ContentLine> contentLines(std::string_view text) {
    std::vector<ContentLine> lines;
    std::string unfolded;
    const auto finish = [&](std::size_t end) {
        if (lines.empty()) return;
        lines.back().end = end;
        const std::size_t nameEnd = std::min(unfolded.find_first_of(";:"), unfolded.size());
        lines.back().name = upper(unfolded.substr(0, nameEnd));
        if (nameEnd < unfolded.size() && unfolded[nameEnd] == ':' &&
            (lines.back().name == "BEGIN" || lines.back().name == "END")) {
            std::string value = unfolded.substr(nameEnd + 1);
            std::erase_if(value, [](char c) { return c == ' ' || c == '\t'; });
            lines.back().component = upper(std::move(value));
        }
    };
    for (std::size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; at < text.size();) {
        std::size_t next = text.find('\n', at);
        next = next == std::string_view::npos ? text.size() : next + 1;
        std::string_view line = text.substr(at, next - at);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (!lines.empty() && (text[at] == ' ' || text[at] == '\t')) {
            unfolded.append(line.substr(1));
        } else {
            finish(at);
            lines.push_back(ContentLine{.begin = at});
            unfolded.assign(line);
        }
        at = next;
    }
    finish(text.size());
    return lines;
}

// `text` with the properties of `kinds` of its first VTODO (inside its VCALENDAR, or standing alone)
// replaced by those of `todo`, every other line as it stands: libical drops what it cannot parse (a
// value it does not understand, an empty one, parameters it does not know) and splits what it
// reads as lists (CATEGORIES), and what another client wrote must survive a rewrite as that client
// reads it. Nothing when that VTODO is not where libical found it.
std::optional<std::string> replacedLines(std::string_view text, icalcomponent* todo, const Kinds& kinds) {
    const auto lines = contentLines(text);
    std::size_t todoBegin = lines.size();
    int depth = 0;
    for (std::size_t i = 0; i < lines.size() && todoBegin == lines.size(); ++i) {
        if (lines[i].name == "BEGIN") {
            if (depth == 0 && lines[i].component == "VTODO") todoBegin = i;
            if (depth == 0 && lines[i].component != "VCALENDAR" && lines[i].component != "VTODO") return std::nullopt;
            if (depth == 1 && lines[i].component == "VTODO") todoBegin = i;
            ++depth;
        } else if (lines[i].name == "END") {
            --depth;
        }
    }
    if (todoBegin == lines.size()) return std::nullopt;

    std::vector<std::string> names;
    for (const auto kind : kinds) names.emplace_back(icalproperty_kind_to_string(kind));
    std::string edited(text.substr(0, lines[todoBegin].end));
    bool inserted = false;
    depth = 0;
    std::size_t i = todoBegin + 1;
    for (; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const bool ends = line.name == "END" && depth == 0;
        // Before the first component inside: properties come first.
        if (!inserted && (ends || (line.name == "BEGIN" && depth == 0))) {
            inserted = true;
            const bool crlf = text.substr(line.begin, line.end - line.begin).find("\r\n") != std::string_view::npos ||
                              line.end == text.size();
            for (icalproperty* property = icalcomponent_get_first_property(todo, ICAL_ANY_PROPERTY);
                 property != nullptr; property = icalcomponent_get_next_property(todo, ICAL_ANY_PROPERTY)) {
                if (std::find(kinds.begin(), kinds.end(), icalproperty_isa(property)) == kinds.end()) continue;
                char* written = icalproperty_as_ical_string_r(property);
                std::string folded(written != nullptr ? written : "");
                icalmemory_free_buffer(written);
                if (!crlf) std::erase(folded, '\r');
                edited += folded;
            }
        }
        if (ends) break;
        if (line.name == "BEGIN") ++depth;
        if (line.name == "END") --depth;
        const bool replaced =
            depth == 0 && line.name != "END" && std::find(names.begin(), names.end(), line.name) != names.end();
        if (!replaced) edited.append(text.substr(line.begin, line.end - line.begin));
    }
    if (i == lines.size()) return std::nullopt;
    edited.append(text.substr(lines[i].begin));
    return edited;
}

bool sameFields(const std::optional<Reminder>& a, const std::optional<Reminder>& b) {
    const auto seconds = [](const std::optional<Reminder::Date>& date) {
        return date ? std::optional(storedSeconds(*date)) : std::nullopt;
    };
    return a && b && a->title == b->title && a->notes == b->notes && a->priority == b->priority &&
           a->isCompleted == b->isCompleted && seconds(a->completionDate) == seconds(b->completionDate);
}

std::string serialized(icalcomponent* root) {
    char* text = icalcomponent_as_ical_string_r(root);
    std::string written(text != nullptr ? text : "");
    icalmemory_free_buffer(text);
    return written;
}

}  // namespace

std::optional<Reminder> read(std::string_view text, const std::string& identifier,
                             const std::string& calendarIdentifier) {
    icalerror_set_errors_are_fatal(0);
    const Component root = parse(text);
    Reminder reminder;
    reminder.calendarItemIdentifier = identifier;
    reminder.calendarIdentifier = calendarIdentifier;
    reminder.storedCalendarIdentifier = calendarIdentifier;
    icalcomponent* todo = firstTodo(root.get());
    if (todo == nullptr) return std::nullopt;
    // A commit replaces the file only while it still holds this.
    reminder.storedText = std::string(text);
    reminder.title = textOf(todo, ICAL_SUMMARY_PROPERTY).value_or("");
    reminder.notes = textOf(todo, ICAL_DESCRIPTION_PROPERTY);
    if (icalproperty* priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
        const int value = icalproperty_get_priority(priority);
        reminder.priority = value >= 1 && value <= 9 ? value : 0;
    }
    reminder.completionDate = completionOf(todo);
    reminder.isCompleted = isCompleted(todo);
    return reminder;
}

std::string write(const Reminder& reminder, Reminder::Date now) {
    icalerror_set_errors_are_fatal(0);
    Component root = reminder.storedText.empty() ? nullptr : parse(reminder.storedText);
    icalcomponent* todo = firstTodo(root.get());
    const bool isNew = todo == nullptr;
    const bool inCalendar = !isNew && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT;
    if (isNew) {
        root = newCalendar(reminder.calendarItemIdentifier, now);
        todo = firstTodo(root.get());
    } else if (!inCalendar) {
        // A bare VTODO, or one inside something else: edited where it stands below; should that
        // fail, a calendar file holds a VCALENDAR.
        Component calendar = calendarShell();
        icalcomponent* copy = icalcomponent_new_clone(todo);
        icalcomponent_add_component(calendar.get(), copy);
        root = std::move(calendar);
        todo = copy;
    }

    // libical's notes on what it could not parse are not the file's content.
    icalcomponent_strip_errors(root.get());
    removeAll(todo, ICAL_SUMMARY_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_summary(textValue(reminder.title).c_str()));
    removeAll(todo, ICAL_DESCRIPTION_PROPERTY);
    if (reminder.notes && !reminder.notes->empty()) {
        icalcomponent_add_property(todo, icalproperty_new_description(textValue(*reminder.notes).c_str()));
    }
    removeAll(todo, ICAL_PRIORITY_PROPERTY);
    if (reminder.priority >= 1 && reminder.priority <= 9) {
        icalcomponent_add_property(todo, icalproperty_new_priority(reminder.priority));
    }
    Kinds replaced = writeCompletion(todo, reminder, isNew, now);
    removeAll(todo, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(utcTime(now)));
    removeAll(todo, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(utcTime(now)));

    std::string written = serialized(root.get());
    if (isNew) return written;
    replaced.insert(replaced.end(), {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_PRIORITY_PROPERTY,
                                     ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY});
    auto edited = replacedLines(reminder.storedText, todo, replaced);
    // Where libical reads the lines otherwise than the calendar it wrote, its calendar is the one to store.
    if (!edited || !sameFields(read(*edited, reminder.calendarItemIdentifier, reminder.calendarIdentifier),
                               read(written, reminder.calendarItemIdentifier, reminder.calendarIdentifier)))
        return written;
    return std::move(*edited);
}

bool holdsOtherItem(std::string_view text) {
    icalerror_set_errors_are_fatal(0);
    const Component root = parse(text);
    return firstTodo(root.get()) == nullptr && holdsOtherItem(root.get());
}

std::optional<std::string> identifier(std::string_view text) {
    icalerror_set_errors_are_fatal(0);
    const Component root = parse(text);
    icalcomponent* todo = firstTodo(root.get());
    const char* uid = todo != nullptr ? icalcomponent_get_uid(todo) : nullptr;
    if (uid == nullptr) return std::nullopt;
    return std::string(uid);
}

}  // namespace platform::VTodoCoding
