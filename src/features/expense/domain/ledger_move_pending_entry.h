#pragma once

#include "core/time/instant.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

#include <optional>

namespace quillet {

// One unresolved move in the journal.
struct LedgerMovePendingEntry {
    qint64 id = 0;
    LedgerRef source;
    qint64 sourceLocalId = 0;
    LedgerRef target;
    QString targetCloudId;  // empty when the column was NULL
    std::optional<Instant> createdAt;
};

}  // namespace quillet
