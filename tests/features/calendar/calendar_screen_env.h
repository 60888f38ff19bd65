/*
 * Prepares what the calendar screen tests stand on: an open expense database, two cached
 * categories, and a container whose providers are overridden with test values. Expenses and the
 * budget go into the database, while incomes come from a plain list that a fake repository
 * filters. A test fills these first, then builds a screen on the container and calls settle() so
 * that the loads can reach the widgets. Rows added by addExpense() notify nobody, so a change
 * under an open screen needs its own notification.
 */
#pragma once

#include "calendar_test_zones.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/income/data/income_day_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"

#include <QApplication>

namespace quillet::test {

// Incomes as a test writes them, read as the repository reads them.
class FakeIncomeRepository : public IncomeRepository {
public:
    QList<Income> incomes;
    // Tests put incomes straight into the list above, so code that tries to save one gets this
    // failure.
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("Failed to save income: not here")); }
    Result<QList<Income>> getByMonth(int year, int month) override {
        QList<Income> found;
        for (const Income& income : incomes) {
            const QDate day = income.dateTime().date();
            if (day.year() == year && day.month() == month) found << income;
        }
        return Success<QList<Income>>{found};
    }
    // Both ends of the range count. The last two arguments are ignored and narrow nothing, which
    // is why getByDateRange can pass them empty.
    Result<QList<Income>> search(const QDateTime& start, const QDateTime& end, const std::optional<QString>&,
                                 const std::optional<QStringList>&) override {
        QList<Income> found;
        for (const Income& income : incomes) {
            if (income.dateTime() >= start && income.dateTime() <= end) found << income;
        }
        return Success<QList<Income>>{found};
    }
    Result<QList<Income>> getByDateRange(const QDateTime& start, const QDateTime& end) override {
        return search(start, end, std::nullopt, std::nullopt);
    }
};

inline Income incomeOn(const QString& id, double amount, const QDate& day, const QString& source,
                       std::optional<QString> category = QStringLiteral("salary")) {
    Income income;
    income.id = id;
    income.amount = amount;
    // Nine in the morning is local time, so the fixture's zone must already be set when this is
    // called.
    income.date = QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch();
    income.source = source;
    income.categoryId = std::move(category);
    return income;
}

// The personal ledger in a fresh database file, a monthly budget, won, the
// product clock at 15 April 2025 noon, and incomes from a fake.
class CalendarScreenTest : public CalendarZoneTest {
protected:
    void SetUp() override {
        db = awaitTask(ExpenseDatabase::instance().database());
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"}});
    }
    void TearDown() override {
        // The container goes first, so that its providers are released while the database is still
        // held.
        container.reset();
        CategoryService::resetCacheForTesting();
        db.reset();
    }

    // The ASSERT returns from this helper alone: after a failed save the test is marked failed but
    // runs on.
    void setMonthlyBudget(qint64 amount) {
        ASSERT_TRUE(BudgetRepositoryImpl().save(BudgetEntity{.monthlyBudget = amount}).isSuccess());
    }
    qint64 addExpense(double amount, const QDateTime& when, const QString& store = QStringLiteral("Mart"),
                      const QString& category = QStringLiteral("food"), bool excluded = false) {
        return db->insert(QStringLiteral("expenses"), Row{{"store", store},
                                                          {"amount", amount},
                                                          {"categoryId", category},
                                                          {"date", when.toMSecsSinceEpoch()},
                                                          {"is_excluded_from_budget", excluded ? 1 : 0}});
    }
    // Handling one event may post the next step of a load, so several passes run. A wait of
    // unknown length needs processEventsUntil instead.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    std::vector<Override> overrides(const QString& currency = QStringLiteral("KRW")) {
        // The repository is shared with the container, so a test can still fill the incomes after
        // the container was built.
        return {currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(currency)),
                incomeRepositoryProvider.overrideWithValue(incomes),
                incomeCategoryNameProvider.overrideWith(
                    [](Ref&, const std::optional<QString>& id) -> QCoro::Task<std::optional<QString>> {
                        std::optional<QString> name;
                        // Matches the default category of incomeOn; any other id, or none, gets no
                        // name.
                        if (id == QStringLiteral("salary")) name = QStringLiteral("월급");
                        co_return name;
                    })};
    }

    // The calendar's own tests read its Korean texts.
    ScopedLanguage korean{AppLanguage::Korean};
    DatabaseTestEnv env;
    std::shared_ptr<Database> db;
    std::shared_ptr<FakeIncomeRepository> incomes = std::make_shared<FakeIncomeRepository>();
    // Must stay declared after incomes, because overrides() reads that member while this one is
    // initialised.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(overrides());
};

}  // namespace quillet::test
