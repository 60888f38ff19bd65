#pragma once

#include "features/payment_method/domain/payment_method_breakdown.h"
#include "features/payment_method/domain/payment_method_resolver.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace quillet {

// One row of the payment-method picker.
struct PaymentMethodOption {
    std::optional<QString> id;  // none for the "None" row
    QString iconName;
    QString name;
    std::optional<QString> suffix;  // "Deleted" for a soft-deleted method
    bool selected = false;
};

// What the picker gives when a row was tapped: the method's id, or none
// for "None" (clear the entry's method).
struct PaymentMethodPickResult {
    std::optional<QString> paymentMethodId;
    bool operator==(const PaymentMethodPickResult&) const = default;
};

// "None" first, then the resolver's choices for the selected id (its own
// deleted method last). An empty id counts as no selection.
QList<PaymentMethodOption> paymentMethodOptions(const PaymentMethodResolver& resolver,
                                                const std::optional<QString>& selectedId);

// The one-line label of an entry's method: its name, with " (Deleted)" when
// deleted; none when the ledger knows no such method.
std::optional<QString> paymentMethodBadgeText(const PaymentMethodResolver& resolver, const std::optional<QString>& id);

// One row of the "By payment method" section.
struct PaymentMethodBreakdownRow {
    QString name;  // with " (Deleted)" for a deleted method
    QString iconName;
    double amount = 0;
    double share = 0;  // of the rows shown, 0 to 1

    bool operator==(const PaymentMethodBreakdownRow&) const = default;
};

// The rows of the methods the resolver knows with an amount above 0,
// largest first; shares are taken over these rows only.
std::vector<PaymentMethodBreakdownRow> paymentMethodBreakdownRows(const PaymentMethodTotals& totals,
                                                                  const PaymentMethodResolver& resolver);

}  // namespace quillet
