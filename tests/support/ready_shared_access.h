#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QHash>
#include <QStringList>

namespace quillet::test {

// The ready access state over groups given by id; a group without a name
// here is named by its id. The selected group is `selected`, else the first.
inline SharedLedgerAccessReady readyAccess(const QStringList& ids, const QString& selected = {},
                                           const QHash<QString, QString>& names = {}) {
    SharedLedgerAccessReady ready;
    for (const QString& id : ids) ready.groups.append({id, names.value(id, id)});
    for (const SharedLedgerGroup& group : ready.groups)
        if (group.id == selected) ready.selectedGroup = group;
    if (ready.selectedGroup.id.isEmpty() && !ready.groups.isEmpty()) ready.selectedGroup = ready.groups.first();
    return ready;
}

inline SharedLedgerAccessReady readyAccess(const QList<SharedLedgerGroup>& groups) {
    SharedLedgerAccessReady ready;
    ready.groups = groups;
    if (!groups.isEmpty()) ready.selectedGroup = groups.first();
    return ready;
}

}  // namespace quillet::test
