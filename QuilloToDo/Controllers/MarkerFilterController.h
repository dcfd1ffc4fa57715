#pragma once

#include "QuilloToDo/Controllers/FilteredItems.h"
#include "QuilloToDo/Controllers/RoleFilterOption.h"
#include "QuilloToDoKit/QuilloToDoModel/MarkerFilter.h"
#include "QuilloToDoKit/QuilloToDoModel/MarkerSearchTexts.h"
#include "QuilloToDoKit/QuilloToDoModel/TodoItem.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class QSettings;

namespace quillo {

// Timeline identifiers in canonical (NFC) form, so that canonically equivalent spellings are one.
using TimelineIDSet = std::unordered_set<std::string>;

// What the user has chosen to see: the current filter (in memory only) and the timelines switched
// off in the sidebar (kept in the user defaults). Main thread only.
class MarkerFilterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillo::MarkerFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(quillo::TimelineIDSet excludedTimelineIDs READ excludedTimelineIDs NOTIFY excludedTimelineIDsChanged)

public:
    static constexpr const char* kExcludedTimelinesKey = "QuilloToDo.ExcludedTimelineIDs";
    // From this many items a list is folded before it is shown (prepare()).
    static constexpr std::size_t kPreparedBeforeShownFrom = 5000;

    // Starts with the empty filter and the stored excluded timelines (none when the stored value is
    // missing or not a list of texts).
    explicit MarkerFilterController(QSettings& settings, QObject* parent = nullptr);

    const MarkerFilter& filter() const noexcept { return filter_; }
    // Notifies only when the filter changes. A filter whose role UIDs differ from the filter's
    // chooses them as they are (chosenRoles).
    void setFilter(const MarkerFilter& filter);

    // The top-level roles chosen (RoleFilterOption::id), in canonical form.
    const std::set<std::string>& chosenRoles() const noexcept { return chosenRoles_; }
    // Chooses the top-level roles `roles`: the filter's role UIDs become them and the UIDs of their
    // sub-roles found in `items` (roleUIDsOfChosenRoles with availableRoles(items)), so that a chosen
    // role shows every item of it, whichever of its sub-roles the item is on. Notifies only when the
    // filter changes. Asked again with the chosen roles and a new list, it takes in the sub-roles
    // that list has.
    void chooseRoles(const std::set<std::string>& roles, const std::shared_ptr<const std::vector<TodoItem>>& items);

    const TimelineIDSet& excludedTimelineIDs() const noexcept { return excludedTimelineIDs_; }
    // Adds the identifiers to the excluded set (`included` false) or removes them from it, then
    // stores the whole set. Notifies once per call, also when nothing changed.
    void setTimelines(const std::vector<std::string>& timelineIDs, bool included);

    // One pass of the filter over `items` (the index's list, held by whoever keeps it): the items it
    // matches on timelines that are not excluded, in their order, and every timeline's count of
    // matched items. Remembered until the filter, the excluded timelines or the list change, so that
    // the to-do list and the sidebar share one pass; the pointers stay valid while `items` lives.
    //
    // The first pass over a list starts folding its searched texts on a worker thread; once they are
    // folded, a search text costs one byte search of them instead of a text search per item.
    std::shared_ptr<const FilteredItems> filteredItems(const std::shared_ptr<const std::vector<TodoItem>>& items) const;
    // Finishes once the searched texts of the list last filtered are folded.
    QFuture<void> searchTextsFolded() const { return QFuture<void>(preparing_); }
    // Starts folding a large list before anything filters it, so that its first pass and its roles
    // need no walk over every item on the main thread; finishes once they are folded. Smaller lists
    // are folded at their first pass, as before: the returned future has finished.
    QFuture<void> prepare(const std::shared_ptr<const std::vector<TodoItem>>& items) const;

    // The options of a prepared list are those made with its folded texts.
    std::vector<RoleFilterOption> availableRoles(const std::shared_ptr<const std::vector<TodoItem>>& items) const;

signals:
    void filterChanged();
    void excludedTimelineIDsChanged();

private:
    using ItemList = std::vector<TodoItem>;
    struct PreparedList;

    bool isExcluded(const std::string& timelineID) const;
    void storeExcludedTimelines();
    // What passes over `items` use once it is ready, else nullptr; starts preparing a new list.
    const PreparedList* prepared(const std::shared_ptr<const ItemList>& items) const;
    // The same without starting anything.
    const PreparedList* preparedIfReady(const std::shared_ptr<const ItemList>& items) const;
    void passOverPrepared(const ItemList& items, const PreparedList& prepared, FilteredItems& filtered) const;
    void passOverItems(const ItemList& items, FilteredItems& filtered) const;

    QSettings& settings_;
    MarkerFilter filter_;
    std::set<std::string> chosenRoles_;
    TimelineIDSet excludedTimelineIDs_;

    // Lists are told apart by identity, through weak pointers: a list that is still referred to here
    // cannot be replaced by another at its address, and is not kept alive.
    mutable std::weak_ptr<const ItemList> filteredList_;
    mutable std::shared_ptr<const FilteredItems> filtered_;  // of filteredList_, null once stale
    mutable std::weak_ptr<const ItemList> preparedList_;
    mutable QFuture<std::shared_ptr<const PreparedList>> preparing_;  // of preparedList_
};

}  // namespace quillo
