#include "features/income/data/income_day_providers.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

const FutureFamilyProvider<QMap<QDate, QList<Income>>, QDate> monthlyIncomesByDayProvider{
    [](Ref& ref, const QDate& anyDay) -> QCoro::Task<QMap<QDate, QList<Income>>> {
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> month = ref.watch(incomeRepositoryProvider)->getByMonth(anyDay.year(), anyDay.month());
        return [](Result<QList<Income>> month) -> QCoro::Task<QMap<QDate, QList<Income>>> {
            if (month.isFailure()) throw Error(month.message());
            QMap<QDate, QList<Income>> byDay;
            for (const Income& income : month.value()) byDay[income.dateTime().date()].append(income);
            co_return byDay;
        }(month);
    },
    QStringLiteral("monthlyIncomesByDayProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Income>, QDate> dateIncomesProvider{
    [](Ref& ref, const QDate& day) -> QCoro::Task<QList<Income>> {
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> incomes = ref.watch(incomeRepositoryProvider)
                                                  ->search(calendar::startOfDay(day), calendar::endOfDay(day),
                                                           std::nullopt, std::nullopt);
        return [](QList<Income> incomes) -> QCoro::Task<QList<Income>> { co_return incomes; }(incomes.valueOr({}));
    },
    QStringLiteral("dateIncomesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<std::optional<QString>, std::optional<QString>> incomeCategoryNameProvider{
    [](Ref& ref, const std::optional<QString>& categoryId) -> QCoro::Task<std::optional<QString>> {
        ref.watch(expenseDataVersionProvider);
        std::shared_ptr<IncomeCategoryStore> store = ref.watch(incomeCategoryStoreProvider(LedgerRef::personal()));
        return [](std::shared_ptr<IncomeCategoryStore> store, std::optional<QString> id) -> QCoro::Task<std::optional<QString>> {
            if (!id || id->isEmpty()) co_return std::nullopt;
            const Result<QList<IncomeCategory>> categories = co_await store->getAll();
            if (categories.isFailure()) co_return std::nullopt;
            for (const IncomeCategory& category : categories.value()) {
                if (category.id == *id) co_return category.name;
            }
            co_return std::nullopt;
        }(std::move(store), categoryId);
    },
    QStringLiteral("incomeCategoryNameProvider")};

}  // namespace quillet
