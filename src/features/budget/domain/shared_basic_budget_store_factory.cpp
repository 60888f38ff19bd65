/*
 * Supplies the default factory for shared-ledger budget stores, which ignores its arguments and
 * makes a new placeholder on each call. Loads and writes on that placeholder return one common
 * failure, so callers handle an ordinary failed result instead of a null store.
 */
#include "features/budget/domain/shared_basic_budget_store_factory.h"

#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Stands for a shared ledger's store while shared ledgers are not on this machine.
class SharedBasicBudgetUnavailable : public BasicBudgetStore {
public:
    QCoro::Task<Result<BasicBudgetSnapshot>> load() override { co_return unavailable(); }
    QCoro::Task<VoidResult> save(BasicBudgetSaveRequest) override { co_return unavailable(); }
    QCoro::Task<VoidResult> clear() override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> getCategories() override { co_return unavailable(); }
    // Succeeds with an empty list, unlike the other calls, so a sum over the fixed expenses comes
    // to 0 instead of stopping on an error.
    QCoro::Task<Result<QList<FixedExpense>>> getFixedExpenses() override { co_return Success<QList<FixedExpense>>{{}}; }
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets() override { co_return unavailable(); }

private:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledger budgets are not available")); }
};

}  // namespace

const ValueProvider<SharedBasicBudgetStoreFactory> sharedBasicBudgetStoreFactoryProvider{
    [](Ref&) -> SharedBasicBudgetStoreFactory {
        return [](ProviderContainer&, const QString&) { return std::make_shared<SharedBasicBudgetUnavailable>(); };
    },
    QStringLiteral("sharedBasicBudgetStoreFactoryProvider")};

}  // namespace quillet
