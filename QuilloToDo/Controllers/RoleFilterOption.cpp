#include "QuilloToDo/Controllers/RoleFilterOption.h"

#include "Platform/Foundation/UnicodeText.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace quillo {

std::vector<RoleFilterOption> roleFilterOptions(const std::vector<TodoItem>& items) {
    struct Found {
        RoleFilterOption option;
        bool namedByItself = false;  // the name is that of an item on the top-level role itself
    };
    std::vector<Found> found;
    std::unordered_map<std::string, std::size_t> indexOf;  // canonical form of a role UID -> into `found`
    for (const auto& item : items) {
        const auto& uid = item.topLevelRoleUID;
        if (!uid) continue;
        std::string canonicalID = platform::canonicalForm(*uid);
        const auto [entry, isNew] = indexOf.try_emplace(canonicalID, found.size());
        if (isNew) {
            found.push_back({{*uid, item.roleName.value_or(*uid), {canonicalID}}, false});
        }
        Found& role = found[entry->second];
        if (!item.roleUID) continue;
        // ASCII identifiers, the usual ones, are their own canonical form.
        const std::string& roleUID = *item.roleUID;
        const bool onItself = roleUID == *uid || platform::canonicalForm(roleUID) == canonicalID;
        if (onItself) {
            if (!role.namedByItself && item.roleName) {
                role.option.name = item.roleName->str();
                role.namedByItself = true;
            }
        } else if (!role.option.roleUIDs.contains(roleUID)) {  // mostly taken already, in its own form
            role.option.roleUIDs.insert(platform::canonicalForm(roleUID));
        }
    }
    struct Keyed {
        RoleFilterOption option;
        std::string sortKey;  // canonical form of the name: UTF-8 byte order is code-point order
    };
    std::vector<Keyed> options;
    options.reserve(found.size());
    for (auto& role : found) {
        std::string sortKey = platform::canonicalForm(role.option.name);
        options.push_back({std::move(role.option), std::move(sortKey)});
    }
    std::stable_sort(options.begin(), options.end(),
                     [](const Keyed& a, const Keyed& b) { return a.sortKey < b.sortKey; });
    std::vector<RoleFilterOption> sorted;
    sorted.reserve(options.size());
    for (auto& keyed : options) sorted.push_back(std::move(keyed.option));
    return sorted;
}

std::set<std::string> roleUIDsOfChosenRoles(const std::set<std::string>& chosen,
                                            const std::vector<RoleFilterOption>& options) {
    std::set<std::string> roleUIDs;
    for (const std::string& id : chosen) roleUIDs.insert(platform::canonicalForm(id));
    if (roleUIDs.empty()) return roleUIDs;
    for (const RoleFilterOption& option : options) {
        if (roleUIDs.contains(platform::canonicalForm(option.id)))
            roleUIDs.insert(option.roleUIDs.begin(), option.roleUIDs.end());
    }
    return roleUIDs;
}

}  // namespace quillo
