#pragma once

#include "base/json.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillet {

// A shared ledger the user belongs to or belonged to, as the backend and the
// local `shared_groups` mirror hold it.
struct SharedLedgerGroup {
    QString id;
    QString name;
    QString ownerUserId = {};
    QString status = QStringLiteral("active");  // "active" or "deleted"
    std::optional<Instant> createdAt = {};
    std::optional<Instant> updatedAt = {};
    std::optional<Instant> deletedAt = {};
    std::optional<QString> deletedByUserId = {};
    std::optional<Instant> purgeAfterAt = {};

    // A backend row or a mirror row (same keys). `id`, `name` and
    // `owner_user_id` must be text, else an Error is thrown.
    static SharedLedgerGroup fromMap(const Json& row);
    // The date rule of the shared records: a non-empty text in ISO-8601; anything else none.
    static std::optional<Instant> parseDateTime(const Json& value);

    bool operator==(const SharedLedgerGroup&) const = default;
};

}  // namespace quillet
