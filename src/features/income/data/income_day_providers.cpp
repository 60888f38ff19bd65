/*
 * Reads incomes through the repositories and publishes them as futures that follow
 * expenseDataVersionProvider. The month and day lists are read synchronously while the provider
 * builds and are then wrapped in a task, whereas the category name is awaited. The by-day map
 * makes no read of its own: it awaits the month list for the same key and regroups it. A Failure
 * from a repository becomes an empty list or no name, so watchers cannot tell it from missing
 * data.
 */
#include "features/income/data/income_day_providers.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The list is a by-value parameter so that the coroutine frame owns it once the caller's local
// Result is gone.
QCoro::Task<QList<Income>> readyList(QList<Income> incomes) { co_return incomes; }

}  // namespace

const FutureFamilyProvider<QList<Income>, QDate> monthlyIncomesProvider{
    [](Ref& ref, const QDate& anyDay) -> QCoro::Task<QList<Income>> {
        // The value is ignored; the watch alone makes a new data version run this read again.
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> month = ref.watch(incomeRepositoryProvider)->getByMonth(anyDay.year(), anyDay.month());
        return readyList(month.valueOr({}));
    },
    QStringLiteral("monthlyIncomesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QMap<QDate, QList<Income>>, QDate> monthlyIncomesByDayProvider{
    [](Ref& ref, const QDate& anyDay) -> QCoro::Task<QMap<QDate, QList<Income>>> {
        // Watched, so that every new month list rebuilds the days.
        ref.watch(monthlyIncomesProvider(anyDay));
        // Called at once and without captures: the day is copied into the coroutine frame, whereas
        // a capture would dangle after a suspension, because the lambda object dies with this
        // statement.
        return [](ProviderContainer& container, QDate anyDay) -> QCoro::Task<QMap<QDate, QList<Income>>> {
            const QList<Income> month = co_await container.future(monthlyIncomesProvider(anyDay));
            QMap<QDate, QList<Income>> byDay;
            for (const Income& income : month) byDay[income.dateTime().date()].append(income);
            co_return byDay;
        }(ref.container(), anyDay);
    },
    QStringLiteral("monthlyIncomesByDayProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Income>, QDate> dateIncomesProvider{
    [](Ref& ref, const QDate& day) -> QCoro::Task<QList<Income>> {
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> incomes =
            ref.watch(incomeRepositoryProvider)->getByDateRange(calendar::startOfDay(day), calendar::endOfDay(day));
        return readyList(incomes.valueOr({}));
    },
    QStringLiteral("dateIncomesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<std::optional<QString>, std::optional<QString>> incomeCategoryNameProvider{
    [](Ref& ref, const std::optional<QString>& categoryId) -> QCoro::Task<std::optional<QString>> {
        using Name = std::optional<QString>;
        if (!categoryId || categoryId->isEmpty()) return []() -> QCoro::Task<Name> { co_return std::nullopt; }();
        ref.watch(expenseDataVersionProvider);
        std::shared_ptr<IncomeCategoryRepository> repository = ref.watch(incomeCategoryRepositoryProvider);
        // The shared pointer is passed in by value so that the repository stays alive while its
        // answer is awaited.
        return [](std::shared_ptr<IncomeCategoryRepository> repository, QString id) -> QCoro::Task<Name> {
            const Result<std::optional<IncomeCategory>> category = co_await repository->getById(id);
            if (category.isFailure() || !category.value()) co_return std::nullopt;
            co_return category.value()->name;
        }(std::move(repository), *categoryId);
    },
    QStringLiteral("incomeCategoryNameProvider")};

}  // namespace quillet
