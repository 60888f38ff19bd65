#pragma once

#include "base/json_fwd.h"
#include "core/database/row.h"
#include "core/time/instant.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillet {

// One category budget history row of the backend, read once: the values a
// mirror replace writes (in `shared_category_budget_history`'s terms) and
// what the newest-per-category pass needs. Text the backend did not send as
// text is null, as jsonString gives it.
struct SharedCategoryBudgetHistoryValues {
    QString groupId;
    QString categoryId;
    std::optional<qint64> amount;  // a real cut to an integer
    QString cloudId;
    std::optional<QString> deletedAt;  // none: live
    QString sourceDevice;
    QString createdAt;  // local-time text; now when absent
    QString updatedAt;
    Instant createdInstant;  // the epoch when absent or unreadable

    static SharedCategoryBudgetHistoryValues fromRemote(const Json& row);
    static std::vector<SharedCategoryBudgetHistoryValues> fromRemoteRows(const std::vector<Json>& rows);

    // The mirror columns a replace writes, in the order mirrorRow() has them.
    static const QStringList& mirrorColumns();
    Row mirrorRow() const;  // clean: is_dirty 0

    // Equal as the mirror would store them (texts compared as texts).
    bool operator==(const SharedCategoryBudgetHistoryValues& other) const;
};

}  // namespace quillet
