#pragma once

#include "platform/state/provider_container.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace quillet {

struct ExpenseAddRoute {
    QString location;
    QVariant extra;  // a QVariantMap, or nothing
};

// The extra of a new expense in the shared ledger on screen: on the History
// tab with a shared ledger in force and its access ready, initialLedger is
// that ledger; otherwise none.
std::optional<QVariantMap> desktopExpenseAddLedgerExtra(ProviderContainer& container);

// Where a new expense is entered: "/expense/add" (with the ledger extra when
// there is one), or "/shared/expense/add" on the shared History tab whose
// access is not ready yet.
ExpenseAddRoute desktopExpenseAddRoute(ProviderContainer& container);

// The ledger a search opened from the keyboard covers.
QString desktopSearchLocation(ProviderContainer& container);

}  // namespace quillet
