/*
 * Answers lookups on a fixed list of payment methods. The constructor sorts them into a hash by
 * id, a list of ids in first-seen order and a list of live methods; the const methods then only
 * read these.
 */
#include "features/payment_method/domain/payment_method_resolver.h"

#include <algorithm>

namespace quillet {

PaymentMethodResolver::PaymentMethodResolver(const QList<PaymentMethodEntity>& methods) {
    for (const PaymentMethodEntity& method : methods) {
        // The test must run before the insert below, or no id would ever reach _order.
        if (!_byId.contains(method.id)) _order.append(method.id);
        _byId.insert(method.id, method);
        if (!method.isDeleted()) _active.append(method);
    }
}

// The pointer leads into _byId, so it must not be kept beyond the life of the resolver.
const PaymentMethodEntity* PaymentMethodResolver::byId(const std::optional<QString>& id) const {
    if (!id || id->isEmpty()) return nullptr;
    const auto found = _byId.constFind(*id);
    return found == _byId.constEnd() ? nullptr : &*found;
}

std::optional<QString> PaymentMethodResolver::displayName(const std::optional<QString>& id) const {
    const PaymentMethodEntity* method = byId(id);
    if (!method) return std::nullopt;
    return method->name;
}

QList<PaymentMethodEntity> PaymentMethodResolver::allForFilter() const {
    QList<PaymentMethodEntity> active = _active;
    std::stable_sort(active.begin(), active.end(),
                     [](const PaymentMethodEntity& a, const PaymentMethodEntity& b) { return a.sortOrder < b.sortOrder; });
    QList<PaymentMethodEntity> deleted;
    // Walks _order because a QHash has no fixed order; with the stable sort below, deleted methods
    // of the same name stay in store order.
    for (const QString& id : _order) {
        // On a const QHash, operator[] returns a copy, which this reference keeps alive for the
        // loop body.
        const PaymentMethodEntity& method = _byId[id];
        if (method.isDeleted()) deleted.append(method);
    }
    // Plain code-unit order of the names.
    std::stable_sort(deleted.begin(), deleted.end(), [](const PaymentMethodEntity& a, const PaymentMethodEntity& b) {
        return QStringView(a.name).compare(QStringView(b.name), Qt::CaseSensitive) < 0;
    });
    return active + deleted;
}

bool PaymentMethodResolver::shouldShowFieldFor(const std::optional<QString>& currentId) const {
    return isFeatureActive() || (currentId && !currentId->isEmpty());
}

QList<PaymentMethodEntity> PaymentMethodResolver::selectableFor(const std::optional<QString>& currentId) const {
    const PaymentMethodEntity* current = byId(currentId);
    // A live current method is already in _active, so appending it would list it twice. An unknown
    // id adds nothing.
    if (!current || !current->isDeleted()) return _active;
    QList<PaymentMethodEntity> choices = _active;
    choices.append(*current);
    return choices;
}

// An empty filter does not mean "no filter": it matches only an id that is present but empty.
bool matchesPaymentMethodFilter(const std::optional<QString>& paymentMethodId, const QString& filter) {
    if (filter == QLatin1String(kNoPaymentMethodFilter)) return !paymentMethodId || paymentMethodId->isEmpty();
    return paymentMethodId && *paymentMethodId == filter;
}

}  // namespace quillet
