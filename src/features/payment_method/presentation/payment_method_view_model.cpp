/*
 * Keeps the list of payment methods with their spending as one state value and applies the user's
 * changes to it. load() asks the store for the active methods, sums the spending of each and
 * publishes the finished list. An intent goes through mutate() to the store and then through
 * afterMutation(), which invalidates the shared providers, reloads the list and attaches a failure
 * text if there is one. The object can be destroyed at a suspension or by that invalidation, so
 * the coroutines test a QPointer before they touch members again.
 */
#include "features/payment_method/presentation/payment_method_view_model.h"

#include "core/shell/shell_providers.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/domain/payment_method_store.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// Range handed to the store's sum for a method without a target: from 1970-01-01 to the start of
// 2200, both in UTC.
const QDateTime kAllTimeFrom = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
const QDateTime kAllTimeTo(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc());

// The monthly cycle starting on `startDay` that holds `now`: a budget cycle
// of that start day (a short month starts it on its last day).
std::pair<QDateTime, QDateTime> targetCycleContaining(const QDateTime& now, int startDay) {
    // The clamp keeps the start day within 1..31 whatever the method holds: 0 becomes 1 and 40
    // becomes 31.
    const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, std::clamp(startDay, 1, 31));
    return {cycle.start, cycle.end};
}

}  // namespace

// A missing, zero or negative target gives no progress, which also rules out a division by zero.
// Spending 30 of 120 gives 0.25, 150 of 100 is held at 1.0, and a negative sum is held at 0.0.
std::optional<double> PaymentMethodItem::progress() const {
    if (!method.alertAmount || *method.alertAmount <= 0) return std::nullopt;
    return std::clamp(spent / double(*method.alertAmount), 0.0, 1.0);
}

PaymentMethodViewModel::PaymentMethodViewModel(std::shared_ptr<PaymentMethodStore> store, QString ledgerScope,
                                               std::function<void()> invalidateScope, QObject* parent)
    : QObject(parent), _store(std::move(store)), _ledgerScope(std::move(ledgerScope)),
      _invalidateScope(std::move(invalidateScope)) {
    // The first load starts here, after the members it reads are initialised. Until it publishes
    // something, the state is PaymentMethodLoading, the variant's first alternative.
    fireAndForget(load(), QStringLiteral("PaymentMethodViewModel"));
}

// Emits on each call, even when the new state equals the old one. The state is stored before the
// signal, so a slot that reads state() sees the new value.
void PaymentMethodViewModel::setState(PaymentMethodUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> PaymentMethodViewModel::load() {
    QPointer<PaymentMethodViewModel> self(this);
    // The local shared_ptr keeps the store alive across the suspensions below, even if the view
    // model that owns the member is destroyed meanwhile.
    const std::shared_ptr<PaymentMethodStore> store = _store;
    const Result<QList<PaymentMethodEntity>> methods = co_await store->getActive();
    if (!self) co_return;
    if (methods.isFailure()) {
        // A failed reload keeps the rows already on screen and only adds the message. The error
        // state is used when no list was loaded before.
        if (const auto* loaded = std::get_if<PaymentMethodLoaded>(&_state)) {
            PaymentMethodLoaded kept = *loaded;
            kept.errorMessage = methods.message();
            setState(kept);
        } else {
            setState(PaymentMethodError{methods.message()});
        }
        co_return;
    }
    // The time is read once, so the cycles of all rows are worked out from the same moment.
    const QDateTime now = Clock::current().now();
    QList<PaymentMethodItem> items;
    for (const PaymentMethodEntity& method : methods.value()) {
        PaymentMethodItem item{method, 0, std::nullopt, std::nullopt};
        QDateTime from = kAllTimeFrom;
        QDateTime to = kAllTimeTo;
        // The same test as in progress(): a target of 0 counts as none, so that row sums all time
        // and its cycle bounds stay empty.
        if (method.alertAmount && *method.alertAmount > 0) {
            std::tie(from, to) = targetCycleContaining(now, method.alertStartDay);
            item.cycleStart = from;
            item.cycleEnd = to;
        }
        const Result<double> spent = co_await store->sumForMethod(method.id, from, to);
        if (!self) co_return;
        // A failed sum shows as 0 and does not fail the whole list.
        item.spent = spent.valueOr(0.0);
        items.append(item);
    }
    // Published once, after the last sum, so listeners never see a half-filled list. The empty
    // message also clears the error of an earlier action.
    setState(PaymentMethodLoaded{items, store->supportsAlerts(), std::nullopt});
}

// Touches no member after the suspension, so it needs no QPointer. A caller cannot tell a failed
// count from a true 0.
QCoro::Task<int> PaymentMethodViewModel::countReferencingExpenses(QString id) {
    const std::shared_ptr<PaymentMethodStore> store = _store;
    const Result<int> count = co_await store->countReferencingExpenses(id);
    co_return count.valueOr(0);
}

void PaymentMethodViewModel::onIntent(const PaymentMethodIntent& intent) {
    fireAndForget(mutate(intent), QStringLiteral("PaymentMethodViewModel"));
}

// The intent is taken by value because onIntent() returns at the first suspension and its
// reference may then be dead. The get_if pointers below point into this coroutine's own copy.
QCoro::Task<void> PaymentMethodViewModel::mutate(PaymentMethodIntent intent) {
    QPointer<PaymentMethodViewModel> self(this);
    const std::shared_ptr<PaymentMethodStore> store = _store;
    std::optional<QString> failure;
    std::optional<QString> action;
    if (const auto* create = std::get_if<CreatePaymentMethod>(&intent)) {
        const auto result = co_await store->create(create->name, create->type, create->aliases, create->alertAmount,
                                                   create->alertStartDay);
        if (result.isFailure()) failure = result.message();
        action = QStringLiteral("created");
    } else if (const auto* update = std::get_if<UpdatePaymentMethod>(&intent)) {
        const auto result = co_await store->update(update->method, update->clearAlertAmount);
        if (result.isFailure()) failure = result.message();
        action = QStringLiteral("updated");
    } else if (const auto* remove = std::get_if<DeletePaymentMethod>(&intent)) {
        const auto result = co_await store->remove(remove->id);
        if (result.isFailure()) failure = result.message();
        // The reorder branch below sets no action, which is why a new order is never reported to
        // analytics.
        action = QStringLiteral("deleted");
    } else if (const auto* reorder = std::get_if<ReorderPaymentMethods>(&intent)) {
        const auto result = co_await store->reorder(reorder->ids);
        if (result.isFailure()) failure = result.message();
    }
    if (!self) co_return;
    // Runs after a failed store call too, so the list is read again from the store in both cases.
    co_await afterMutation(failure, action);
}

QCoro::Task<void> PaymentMethodViewModel::afterMutation(std::optional<QString> failure, std::optional<QString> action) {
    QPointer<PaymentMethodViewModel> self(this);
    // A shared scope's invalidation replaces this view model; everything
    // below then belongs to the new one.
    const std::function<void()> invalidate = _invalidateScope;
    if (invalidate) invalidate();
    if (!self) co_return;
    co_await load();
    if (!self) co_return;
    // Looked up only after load(), which replaces the state; a pointer taken earlier would refer
    // to the old value.
    const auto* loaded = std::get_if<PaymentMethodLoaded>(&_state);
    if (!loaded) co_return;
    if (action && !failure) {
        AnalyticsService::instance().logPaymentMethodChanged(*action, int(loaded->items.size()), _ledgerScope);
    }
    // Has to follow load(), because a successful load clears the message. Listeners therefore get
    // the fresh list first and then the same list with the error text.
    if (failure) {
        PaymentMethodLoaded withError = *loaded;
        // Works on a copy, since setState() overwrites the object that `loaded` points to.
        withError.errorMessage = failure;
        setState(withError);
    }
}

const FamilyProvider<PaymentMethodViewModel, PaymentMethodScopeKey> paymentMethodViewModelProvider{
    [](Ref& ref, const PaymentMethodScopeKey& key) {
        // The personal store is one repository for the whole run, so its invalidation after
        // a change must not replace this view model; a group's store is new each time.
        const std::shared_ptr<PaymentMethodStore> store =
            key.isPersonal() ? ref.read(paymentMethodStoreProvider(key)) : ref.watch(paymentMethodStoreProvider(key));
        ProviderContainer* container = &ref.container();
        auto viewModel = std::make_shared<PaymentMethodViewModel>(store, key.ledgerScopeLabel(), [container, key] {
            // For a group the store is watched above, so this invalidation is what replaces the
            // view model, the case afterMutation() checks for.
            container->invalidate(paymentMethodStoreProvider(key));
            container->invalidate(paymentMethodResolverProvider(key));
        });
        QPointer<PaymentMethodViewModel> weak(viewModel.get());
        // The sums depend on the expenses, so a new data version reloads the list in place. The
        // weak pointer covers a notification that comes after the view model is gone.
        container->listen(expenseDataVersionProvider, viewModel.get(), [weak](const int&) {
            if (weak) fireAndForget(weak->load(), QStringLiteral("PaymentMethodViewModel"));
        });
        return viewModel;
    },
    QStringLiteral("paymentMethodViewModelProvider")};

}  // namespace quillet
