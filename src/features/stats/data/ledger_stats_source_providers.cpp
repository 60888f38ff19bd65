/*
 * Decides which object the statistics of a ledger read from. A ledger without a group id gets the
 * personal source, which is replaced when the category list signals a change. A group goes through
 * the factory held by a provider of its own, so another factory can take over there without a
 * change to the lookup. The factory set here hands out a source that answers its reads with one
 * fixed failure and still gives usable category labels.
 */
#include "features/stats/data/ledger_stats_source_providers.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kSharedUnavailable = QStringLiteral("Shared ledgers are not available on this desktop yet");

// A group's source before the shared-ledger data provides one.
class SharedStatsSourceUnavailable final : public LedgerStatsSource {
public:
    explicit SharedStatsSourceUnavailable(QString fallbackName) : _fallbackName(std::move(fallbackName)) {}

    // These overrides ignore their arguments and return a failure as a value, so nothing is thrown
    // at a caller that awaits them. getDaySpending is not overridden and runs the base class's
    // version.
    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime, QDateTime) override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<Expense>>> getExpensesByDate(QDateTime) override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getExpenseDateRange() override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<CategoryBucketSum>>> getCategorySumsByBuckets(QList<ExpenseDateBucket>) override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<Income>>> getIncomesByDateRange(QDateTime, QDateTime) override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<Income>>> getAllIncomes() override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<bool>> hasAnyIncome() override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getIncomeDateRange() override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override { co_return Failure(kSharedUnavailable); }
    // A label is a plain string with no room for a failure, so any id gets the same name and the
    // same icon name.
    QString categoryName(const QString&) const override { return _fallbackName; }
    QString categoryEmoji(const QString&) const override { return QStringLiteral("more_horiz"); }

private:
    QString _fallbackName;
};

// Wraps a source that is already at hand in the task type the providers must return. The pointer
// is taken by value, so the coroutine holds its own share of the source.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> ready(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

}  // namespace

QString sharedLedgerFallbackCategoryName(const QLocale& locale) {
    // Only the language is compared, not the territory: en_US and en_GB both give "Other", while
    // ko_KR and fr_FR both fall through to the last line.
    if (locale.language() == QLocale::English) return QStringLiteral("Other");
    if (locale.language() == QLocale::Japanese) return QStringLiteral("その他");
    return QStringLiteral("기타");
}

void rebuildOnCategoryListChange(Ref& ref, const ProviderBase& self) {
    const std::shared_ptr<CategoriesNotifier> categories = ref.watch(categoriesProvider);
    // The handler outlives this call, so it keeps the container's address and a reference to
    // `self`. Both must live as long as the connection; the callers pass providers defined at
    // namespace scope.
    ProviderContainer* container = &ref.container();
    const QMetaObject::Connection connection = QObject::connect(
        categories.get(), &CategoriesNotifier::stateChanged, categories.get(), [container, &self] { container->invalidate(self); });
    // A rebuild runs the provider's body again and connects again. Without this disconnect the
    // earlier connections would stay, and one change would invalidate the provider several times.
    ref.onDispose([connection] { QObject::disconnect(connection); });
}

const Provider<LedgerStatsSource> personalLedgerStatsSourceProvider{
    [](Ref& ref) -> std::shared_ptr<LedgerStatsSource> {
        // The provider can name itself inside its own initializer because the body runs only
        // later, when the provider is built.
        rebuildOnCategoryListChange(ref, personalLedgerStatsSourceProvider);
        return std::make_shared<PersonalLedgerStatsSource>(ref.watch(expenseRepositoryProvider),
                                                           ref.watch(incomeRepositoryProvider),
                                                           ref.watch(incomeCategoryStoreProvider(LedgerRef::personal())));
    },
    QStringLiteral("personalLedgerStatsSourceProvider")};

const ValueProvider<SharedLedgerStatsSourceFactory> sharedLedgerStatsSourceFactoryProvider{
    [](Ref&) -> SharedLedgerStatsSourceFactory {
        return [](Ref&, const QString&, const QString& fallbackCategoryName) {
            return ready(std::make_shared<SharedStatsSourceUnavailable>(fallbackCategoryName));
        };
    },
    QStringLiteral("sharedLedgerStatsSourceFactoryProvider")};

const FutureFamilyProvider<std::shared_ptr<LedgerStatsSource>, LedgerRef> ledgerStatsSourceProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::shared_ptr<LedgerStatsSource>> {
        // Returns before the data version is watched, so a change of the expense data alone does
        // not replace the personal source through this provider.
        if (!ledger.sharedGroupId) return ready(ref.watch(personalLedgerStatsSourceProvider));
        // The value is not used; watching it is what makes a new group source after a data change.
        ref.watch(expenseDataVersionProvider);
        const QString fallbackName = sharedLedgerFallbackCategoryName(ref.watch(appLocaleProvider));
        const SharedLedgerStatsSourceFactory factory = ref.watch(sharedLedgerStatsSourceFactoryProvider);
        // The group id is present here, since ledgers without one have returned above. This body
        // is no coroutine itself, so the watches above have all run before the task is handed
        // back.
        return factory(ref, *ledger.sharedGroupId, fallbackName);
    },
    QStringLiteral("ledgerStatsSourceProvider"), /*autoDispose=*/true};

}  // namespace quillet
