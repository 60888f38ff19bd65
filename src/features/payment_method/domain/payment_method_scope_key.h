#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

#include <optional>

namespace quillet {

// Which ledger's payment methods: one shared group, or none for the personal
// ledger. Keys provider families.
struct PaymentMethodScopeKey {
    std::optional<QString> groupId;

    static PaymentMethodScopeKey personal() { return {}; }
    bool isPersonal() const { return !groupId.has_value(); }
    // "personal" or "shared(<group id>)".
    QString toString() const {
        return groupId ? QStringLiteral("shared(") + *groupId + QLatin1Char(')') : QStringLiteral("personal");
    }
    // The analytics label of the scope.
    QString ledgerScopeLabel() const { return groupId ? QStringLiteral("shared") : QStringLiteral("personal"); }

    bool operator==(const PaymentMethodScopeKey&) const = default;
    bool operator<(const PaymentMethodScopeKey& other) const { return groupId < other.groupId; }
};

// The scope of a ledger; a shared ledger's group id is taken as it is, an
// empty one included.
inline PaymentMethodScopeKey paymentMethodScopeFor(const LedgerRef& ledger) { return {ledger.sharedGroupId}; }

}  // namespace quillet
