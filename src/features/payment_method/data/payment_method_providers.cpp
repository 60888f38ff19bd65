/*
 * Wires payment methods into the provider graph, from store to resolver to spending totals, keyed
 * by personal or group scope. What a provider watches decides when it is rebuilt, so the watch
 * calls run in the outer functions, before any waiting. The asynchronous part sits in inner
 * lambdas without captures that receive what they need as arguments. Failed reads become empty
 * values there, so widgets get a usable result rather than an error.
 */
#include "features/payment_method/data/payment_method_providers.h"

#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/payment_method/data/shared_payment_method_repository.h"
#include "features/shared_ledger/domain/shared_daily_budget_service.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const Provider<PaymentMethodRepository> paymentMethodRepositoryProvider{
    [](Ref&) {
        return std::make_shared<PaymentMethodRepository>(PaymentMethodDataSource(ExpenseDatabase::instance()));
    },
    QStringLiteral("paymentMethodRepositoryProvider")};

const FamilyProvider<PaymentMethodStore, PaymentMethodScopeKey> paymentMethodStoreProvider{
    [](Ref& ref, const PaymentMethodScopeKey& key) -> std::shared_ptr<PaymentMethodStore> {
        // Watching hands out the single personal repository and passes its invalidation on to this
        // key.
        if (key.isPersonal()) return ref.watch(paymentMethodRepositoryProvider);
        // The backend client is read, not watched, so a change of the client does not by itself
        // rebuild a group's store. `*key.groupId` relies on isPersonal() being false only for keys
        // that have a group.
        return std::make_shared<SharedPaymentMethodRepository>(ref.read(backendClientProvider),
                                                               ExpenseDatabase::instance(), *key.groupId);
    },
    QStringLiteral("paymentMethodStoreProvider")};

const FutureFamilyProvider<PaymentMethodResolver, PaymentMethodScopeKey> paymentMethodResolverProvider{
    [](Ref& ref, const PaymentMethodScopeKey& key) -> QCoro::Task<PaymentMethodResolver> {
        const std::shared_ptr<PaymentMethodStore> store = ref.watch(paymentMethodStoreProvider(key));
        // The store is a parameter, not a capture: captures live in the lambda object, which is a
        // temporary here and gone after the first suspension, while parameters are copied into the
        // coroutine frame.
        return [](std::shared_ptr<PaymentMethodStore> store) -> QCoro::Task<PaymentMethodResolver> {
            // Deleted methods are needed as well, since older expenses may still refer to them.
            const Result<QList<PaymentMethodEntity>> methods = co_await store->getAllIncludingDeleted();
            if (methods.isFailure()) co_return PaymentMethodResolver();
            co_return PaymentMethodResolver(methods.value());
        }(store);
    },
    QStringLiteral("paymentMethodResolverProvider")};

const FutureProvider<PaymentMethodResolver> personalPaymentMethodResolverProvider{
    [](Ref& ref) -> QCoro::Task<PaymentMethodResolver> {
        // A default key stands for the personal scope, so this shares the family's entry instead
        // of reading the table a second time.
        const FutureProvider<PaymentMethodResolver>& personal = paymentMethodResolverProvider(PaymentMethodScopeKey());
        // The watch only records the dependency, so that this provider is rebuilt with the family
        // entry; the value itself is awaited through the container below.
        ref.watch(personal);
        return [](ProviderContainer& container, const FutureProvider<PaymentMethodResolver>& personal)
                   -> QCoro::Task<PaymentMethodResolver> {
            PaymentMethodResolver resolver = co_await container.future(personal);
            co_return resolver;
        }(ref.container(), personal);
    },
    QStringLiteral("personalPaymentMethodResolverProvider")};

// Synchronous, so it can be called without a coroutine. The read covers the period only; the
// category ids are applied afterwards to the rows it returned.
PaymentMethodTotals readPersonalPaymentMethodTotals(ExpenseRepository& expenses, const PaymentMethodBreakdownArgs& args) {
    const Result<QList<PaymentSpendingEntry>> rows = expenses.getPaymentSpending(args.start, args.end);
    if (rows.isFailure()) return {};
    return personalPaymentMethodTotals(rows.value(), args.categoryIds);
}

const FutureFamilyProvider<PaymentMethodTotals, PaymentMethodBreakdownArgs> paymentMethodBreakdownProvider{
    [](Ref& ref, const PaymentMethodBreakdownArgs& args) -> QCoro::Task<PaymentMethodTotals> {
        // The value is ignored; watching it is what makes the totals recompute after an expense
        // change, in both scopes.
        ref.watch(expenseDataVersionProvider);
        if (!args.scope.isPersonal()) {
            // The mirror only: the screens that show the breakdown refresh it themselves.
            const std::shared_ptr<SharedExpenseRepository> shared = ref.watch(sharedExpenseRepositoryProvider);
            return [](std::shared_ptr<SharedExpenseRepository> shared,
                      PaymentMethodBreakdownArgs args) -> QCoro::Task<PaymentMethodTotals> {
                // The shared query takes calendar days, so the instants are turned into local
                // dates first. At UTC+9, 15:00 UTC is already midnight of the next day, and a UTC
                // date would be one day early.
                const Result<QList<SharedExpense>> expenses = co_await shared->getExpenses(
                    *args.scope.groupId, args.start.toLocalTime().date(), args.end.toLocalTime().date(), false);
                if (expenses.isFailure()) co_return PaymentMethodTotals{};
                // Only expenses that pass the shared budget test for the given categories are
                // counted.
                co_return groupExpensesByPaymentMethod(expenses.value(), [&args](const SharedExpense& expense) {
                    return isSharedBudgetIncludedFor(expense, args.categoryIds);
                });
            }(shared, args);
        }
        const std::shared_ptr<ExpenseRepository> repository = ref.watch(expenseRepositoryProvider);
        // `args` changes from a reference in the outer function to a copy here, so the task does
        // not depend on the caller's object.
        return [](std::shared_ptr<ExpenseRepository> repository,
                  PaymentMethodBreakdownArgs args) -> QCoro::Task<PaymentMethodTotals> {
            co_return readPersonalPaymentMethodTotals(*repository, args);
        }(repository, args);
    },
    QStringLiteral("paymentMethodBreakdownProvider"), /*autoDispose=*/true};

}  // namespace quillet
