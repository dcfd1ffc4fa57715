#pragma once

#include "QuilloToDoKit/QuilloToDoModel/TodoItem.h"

#include <set>
#include <string>
#include <vector>

namespace quillo {

// A top-level role offered as a filter choice: choosing it shows every item of the role, those on
// its sub-roles too.
struct RoleFilterOption {
    std::string id;  // a TodoItem::topLevelRoleUID
    // The role name of the first item on the top-level role itself that has one; else that of the
    // first item carrying `id` (often a sub-role's); else `id` itself.
    std::string name;
    // What the filter holds for the option (MarkerFilter::roleUIDs): `id` and the role UIDs of every
    // item carrying `id`, its sub-roles, in canonical form (NFC).
    std::set<std::string> roleUIDs;

    friend bool operator==(const RoleFilterOption&, const RoleFilterOption&) = default;
};

// One option per distinct top-level role of `items`, sorted by name in code-point order of the
// canonical (NFC) form: case-sensitive and locale-free, so "Zoe" comes before "adam". The sort is
// stable; equal names stay in the order their roles first appear.
std::vector<RoleFilterOption> roleFilterOptions(const std::vector<TodoItem>& items);

// The role UIDs a filter holds for the chosen top-level roles `chosen`: each of them in canonical
// form, with the UIDs of its option's sub-roles where `options` has one for it.
std::set<std::string> roleUIDsOfChosenRoles(const std::set<std::string>& chosen,
                                            const std::vector<RoleFilterOption>& options);

}  // namespace quillo
