#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

#include <variant>

namespace quillet {

// The income a move takes: a personal income by its id, or a shared
// ledger's income by its group and local row id.
struct PersonalIncomeSource {
    QString incomeId;
    bool operator==(const PersonalIncomeSource&) const = default;
};
struct SharedIncomeSource {
    QString groupId;
    qint64 localId = 0;
    bool operator==(const SharedIncomeSource&) const = default;
};
using IncomeMoveSource = std::variant<PersonalIncomeSource, SharedIncomeSource>;

inline LedgerRef ledgerOfSource(const IncomeMoveSource& source) {
    if (const auto* shared = std::get_if<SharedIncomeSource>(&source)) return LedgerRef::shared(shared->groupId);
    return LedgerRef::personal();
}

// The personal id, or the shared local id in decimal: the journal's
// `source_ref` and the second half of the in-flight key.
inline QString sourceRefOf(const IncomeMoveSource& source) {
    if (const auto* shared = std::get_if<SharedIncomeSource>(&source)) return QString::number(shared->localId);
    return std::get<PersonalIncomeSource>(source).incomeId;
}

// One unfinished move in the journal.
struct IncomeMovePendingEntry {
    qint64 id = 0;
    IncomeMoveSource source;
    LedgerRef target;
    QString targetCloudId;  // empty when the column was NULL
    bool operator==(const IncomeMovePendingEntry&) const = default;
};

}  // namespace quillet
