#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QVariant>

namespace quillet {

// How the move journals write a ledger: its group id, NULL for the personal ledger.
inline QVariant journalGroupIdOf(const LedgerRef& ledger) {
    return ledger.sharedGroupId ? QVariant(*ledger.sharedGroupId) : QVariant();
}

// A blank or missing group id is the personal ledger.
inline LedgerRef journalLedgerOf(const QVariant& groupId) {
    const QString trimmed = groupId.isNull() ? QString() : groupId.toString().trimmed();
    return trimmed.isEmpty() ? LedgerRef::personal() : LedgerRef::shared(trimmed);
}

}  // namespace quillet
