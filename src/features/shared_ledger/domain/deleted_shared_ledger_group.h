#pragma once

#include "base/json.h"
#include "core/time/instant.h"

#include <QString>

namespace quillet {

// A group the owner deleted, kept in the archive until its purge time.
struct DeletedSharedLedgerGroup {
    static constexpr qint64 kRetentionSeconds = 2'592'000;  // 30 days

    QString id;
    QString name;
    Instant deletedAt;
    Instant purgeAfterAt;

    // A row of the deleted-groups procedure; throws for a row without its
    // id, name, owner or deletion time, or with a value of the wrong kind.
    static DeletedSharedLedgerGroup fromMap(const Json& row);
    // Whole days left before the purge, one more when the rest holds a
    // whole hour; 0 once the purge time has passed. `now` defaults to the clock.
    int remainingRetentionDays() const;
    int remainingRetentionDays(const Instant& now) const;

    bool operator==(const DeletedSharedLedgerGroup&) const = default;
};

}  // namespace quillet
