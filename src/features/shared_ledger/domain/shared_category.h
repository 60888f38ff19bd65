#pragma once

#include "base/json_fwd.h"
#include "core/database/row.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillet {

// An expense category of one shared group, as the backend and the local
// mirror keep it. Seeded defaults keep their seed id in every group; the
// backend key is `cloudId`, or `id` when there is none.
struct SharedCategory {
    QString id;
    QString groupId;
    QString name;
    QString emoji;  // the icon name
    bool isDefault = false;
    int sortOrder = 0;
    std::optional<qint64> budgetAmount;
    std::optional<QString> cloudId;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<Instant> deletedAt;  // set: hidden from every list

    QString key() const { return cloudId.value_or(id); }

    // Throws Error for a missing or non-text group_id, name or emoji (and
    // cloud_id on the backend row, id on the local one).
    static SharedCategory fromRemoteMap(const Json& row);
    static SharedCategory fromLocalMap(const Row& row);
    Json toRemoteMap() const;
    Row toLocalMap() const;

    // A non-empty ISO-8601 text; anything else (a number, a blank, garbage) is no date.
    static std::optional<Instant> parseDate(const QVariant& value);
    static std::optional<Instant> parseDate(const Json& value);

    struct Changes {
        std::optional<QString> name;
        std::optional<QString> emoji;
        std::optional<int> sortOrder;
        std::optional<qint64> budgetAmount;  // none keeps the amount
        bool clearBudgetAmount = false;      // wins over budgetAmount
    };
    SharedCategory copyWith(const Instant& updatedAt, const Changes& changes) const;

    bool operator==(const SharedCategory&) const = default;
};

}  // namespace quillet
