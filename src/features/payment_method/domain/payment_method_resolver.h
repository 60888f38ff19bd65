#pragma once

#include "models/payment_method_entity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// A read-only lookup of one ledger's payment methods, soft-deleted ones
// included (an old expense may still carry one). A change of the methods
// builds a new resolver.
class PaymentMethodResolver {
public:
    PaymentMethodResolver() = default;  // the empty resolver
    // In store order; a later method with an id seen before replaces it.
    explicit PaymentMethodResolver(const QList<PaymentMethodEntity>& methods);

    // The method of that id, deleted or not; none for an empty or unknown id.
    const PaymentMethodEntity* byId(const std::optional<QString>& id) const;
    std::optional<QString> displayName(const std::optional<QString>& id) const;
    // Filter entries: the active methods by sort order, then the deleted ones by name.
    QList<PaymentMethodEntity> allForFilter() const;
    bool hasAnyHistory() const { return !_byId.isEmpty(); }
    bool isFeatureActive() const { return !_active.isEmpty(); }
    // A record that already carries a method (even a deleted one) keeps its field.
    bool shouldShowFieldFor(const std::optional<QString>& currentId) const;
    // A picker's choices: the active methods, and the record's own deleted
    // method after them so that it stays selectable.
    QList<PaymentMethodEntity> selectableFor(const std::optional<QString>& currentId) const;
    const QList<PaymentMethodEntity>& active() const { return _active; }

private:
    QHash<QString, PaymentMethodEntity> _byId;
    QList<QString> _order;  // first appearance of each id
    QList<PaymentMethodEntity> _active;
};

// The filter value for expenses without a payment method.
inline constexpr char kNoPaymentMethodFilter[] = "__none__";

// Whether an expense's method id passes a search filter.
bool matchesPaymentMethodFilter(const std::optional<QString>& paymentMethodId, const QString& filter);

}  // namespace quillet
