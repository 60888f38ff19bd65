#pragma once

#include "features/payment_method/domain/payment_method_scope_key.h"
#include "models/payment_method_entity.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class PaymentMethodStore;

// One row of the management list: the method and what was spent with it,
// all time without a target, over the current target cycle with one.
struct PaymentMethodItem {
    PaymentMethodEntity method;
    double spent = 0;
    std::optional<QDateTime> cycleStart;
    std::optional<QDateTime> cycleEnd;  // one millisecond before the next cycle

    // spent / target clamped to 0..1; none without a target above 0.
    std::optional<double> progress() const;
    bool operator==(const PaymentMethodItem&) const = default;
};

struct PaymentMethodLoading {
    bool operator==(const PaymentMethodLoading&) const = default;
};
struct PaymentMethodLoaded {
    QList<PaymentMethodItem> items;  // in store order
    bool supportsAlerts = false;
    std::optional<QString> errorMessage;  // the last failed action's text, shown once
    bool operator==(const PaymentMethodLoaded&) const = default;
};
struct PaymentMethodError {
    QString message;
    bool operator==(const PaymentMethodError&) const = default;
};
using PaymentMethodUiState = std::variant<PaymentMethodLoading, PaymentMethodLoaded, PaymentMethodError>;

struct CreatePaymentMethod {
    QString name;
    PaymentMethodType type = PaymentMethodType::card;
    QStringList aliases;
    std::optional<qint64> alertAmount;
    int alertStartDay = 1;
};
struct UpdatePaymentMethod {
    PaymentMethodEntity method;
    bool clearAlertAmount = false;
};
struct DeletePaymentMethod {
    QString id;
};
struct ReorderPaymentMethods {
    QStringList ids;
};
using PaymentMethodIntent =
    std::variant<CreatePaymentMethod, UpdatePaymentMethod, DeletePaymentMethod, ReorderPaymentMethods>;

// The state behind the payment-method management screen of one ledger. After
// every change it makes the scope's other lookups reload (the callback),
// reloads its list and reports created / updated / deleted to analytics.
class PaymentMethodViewModel : public QObject {
    Q_OBJECT
public:
    PaymentMethodViewModel(std::shared_ptr<PaymentMethodStore> store, QString ledgerScope,
                           std::function<void()> invalidateScope, QObject* parent = nullptr);

    const PaymentMethodUiState& state() const { return _state; }
    // Starts the intent's work without waiting.
    void onIntent(const PaymentMethodIntent& intent);
    // Reloads the list (the screen's retry).
    QCoro::Task<void> load();
    // Live expenses carrying the method; 0 when the count fails.
    QCoro::Task<int> countReferencingExpenses(QString id);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> mutate(PaymentMethodIntent intent);
    QCoro::Task<void> afterMutation(std::optional<QString> failure, std::optional<QString> action);
    void setState(PaymentMethodUiState state);

    std::shared_ptr<PaymentMethodStore> _store;
    QString _ledgerScope;
    std::function<void()> _invalidateScope;
    PaymentMethodUiState _state;
};

// One per scope, kept while the window lives; reloads on every change of
// the expense data.
extern const FamilyProvider<PaymentMethodViewModel, PaymentMethodScopeKey> paymentMethodViewModelProvider;

}  // namespace quillet
