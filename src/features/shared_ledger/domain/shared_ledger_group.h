#pragma once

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

    bool operator==(const SharedLedgerGroup&) const = default;
};

}  // namespace quillet
