// The expense search and the month list on a heavy ledger: 100,000 expenses
// over eight years and 6,000 incomes. A search over the whole period for
// "coffee" (expenses and incomes, the date sort with day groups) is timed
// from the moment the typing pause ends to the rows being ready for the
// list, with its peak memory, beside a bare SQL read of the same rows in
// this program; a 1,000-row month reload (read, sorted, wrapped and grouped
// by day) likewise. `--expenses N` makes a smaller ledger.
#include "platform/clock/local_time_zone_file.h"
#include "bench_support.h"
#include "image_bench_support.h"
#include "core/database/statement.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/data/personal_ledger_month_store.h"
#include "features/expense/domain/ledger_month_groups.h"
#include "features/expense_search/presentation/expense_search_controller.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_repository_impl.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;

namespace {

const QStringList kStores{QStringLiteral("Starbucks Coffee"), QStringLiteral("Mart"), QStringLiteral("Subway"),
                          QStringLiteral("GS25"), QStringLiteral("Blue Bottle coffee"), QStringLiteral("이마트"),
                          QStringLiteral("Bakery"), QStringLiteral("Taxi")};

Expense generated(int i, qint64 date) {
    Expense expense;
    expense.store = kStores[i % kStores.size()];
    expense.amount = 1000.5 + i % 50000;
    expense.categoryId = i % 3 ? QStringLiteral("food") : QStringLiteral("cafe");
    expense.date = date;
    expense.memo = i % 9 == 0 ? std::optional<QString>(QStringLiteral("iced COFFEE %1").arg(i)) : std::nullopt;
    expense.isExcludedFromBudget = i % 17 == 0;
    return expense;
}

template <typename T>
T awaitBlocking(QCoro::Task<T> task) {
    std::optional<T> result;
    [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<void> { out = co_await std::move(inner); }(std::move(task), result);
    while (!result) QCoreApplication::processEvents();
    return *result;
}


}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    ExpenseDataSource source;
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    const qint64 first = end.addYears(-8).toMSecsSinceEpoch();
    const qint64 step = (end.toMSecsSinceEpoch() - first) / count;
    QList<Expense> ledger;
    for (int i = 0; i < count; ++i) ledger.append(generated(i, first + qint64(i) * step));
    // One month of 1,000 rows for the reload.
    for (int i = 0; i < 1000; ++i)
        ledger.append(generated(i, QDateTime(QDate(2026, 5, 1 + i % 31), QTime(8 + i % 12, i % 60)).toMSecsSinceEpoch()));
    (void)awaitBlocking(source.insertAll(ledger, {.skipPush = true}));
    db->transaction([&] {
        for (int i = 0; i < 6000; ++i) {
            db->insert(QStringLiteral("incomes"),
                       Row{{"id", QStringLiteral("income-%1").arg(i)}, {"amount", 250000.0 + i}, {"date", first + qint64(i) * step * count / 6000},
                           {"source", i % 10 == 0 ? QStringLiteral("Coffee shop refund") : QStringLiteral("Salary")},
                           {"category_id", "salary"}});
        }
    });
    db->exec(QStringLiteral("ANALYZE"));
    std::printf("%d expenses over 8 years, 6000 incomes\n\n", count);

    QTemporaryDir prefsDir;
    auto preferences = std::make_shared<Preferences>(prefsDir.filePath(QStringLiteral("prefs.json")));

    // The search: the pause ends, the run fetches and filters, the list model is built.
    // The page is open and its first search has run; the timing starts where
    // the 300 ms pause after the typing ends.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ExpenseSearchController> controller;
    const Measured search = inChild(
        [&] {
            container = std::make_unique<ProviderContainer>(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
            ExpenseSearchParameters parameters;
            parameters.types = std::vector{SearchEntryType::expense, SearchEntryType::income};
            controller = std::make_unique<ExpenseSearchController>(*container, parameters);
            controller->start();
            while (!controller->hasSearched() || controller->isLoading()) QCoreApplication::processEvents();
            controller->setQueryText(QStringLiteral("coffee"));
        },
        [&] {
            const int before = controller->searchGeneration();
            controller->searchNow();
            while (controller->searchGeneration() == before || controller->isLoading()) QCoreApplication::processEvents();
            ExpenseSearchResultsModel model;
            model.setResults(controller->results(), controller->incomeResults(), controller->sortOption(), controller->isAscending());
            std::printf("search rows in the list (headers included): %d\n", model.rowCount());
            std::fflush(stdout);
        });
    const Measured bareSearch = inChild([&] {
        // The same rows read bare: the period's expenses whose store or memo
        // holds the text, and the incomes likewise, newest first.
        Statement expenses = db->prepare(QStringLiteral(
            "SELECT store, memo, amount, date FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ? "
            "AND (store LIKE '%coffee%' OR memo LIKE '%coffee%') ORDER BY date DESC, id DESC"));
        expenses.bindAll({QDateTime(QDate(2000, 1, 1), QTime()).toMSecsSinceEpoch(), QDateTime(QDate(2100, 1, 1), QTime()).toMSecsSinceEpoch()});
        qint64 sum = 0;
        while (expenses.step()) sum += expenses.columnText(0).size() + qint64(expenses.columnDouble(2)) + expenses.columnInt64(3);
        Statement incomes = db->prepare(QStringLiteral(
            "SELECT source, amount, date FROM incomes WHERE deleted_at IS NULL AND (source LIKE '%coffee%' OR memo LIKE '%coffee%') "
            "ORDER BY date DESC"));
        while (incomes.step()) sum += incomes.columnText(0).size() + qint64(incomes.columnDouble(1));
        (void)sum;
    });
    report("search \"coffee\", whole period, day groups", search, "bare SQL of the same rows", bareSearch);

    // The month reload: read, sorted, wrapped and grouped by day.
    PersonalLedgerMonthStore store(std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>()),
                                   std::make_shared<IncomeRepositoryImpl>());
    const QDateTime month(QDate(2026, 5, 1), QTime());
    const Measured reload = inChild([&] {
        for (int round = 0; round < 20; ++round) {
            const Result<LedgerMonthData> data = store.readMonth(month);
            (void)groupLedgerMonth(data.value());
        }
    });
    const QString monthSql = QStringLiteral("SELECT * FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL ORDER BY date DESC, id DESC");
    const Measured bareReload = inChild([&] {
        for (int round = 0; round < 20; ++round) {
            Statement statement = db->prepare(monthSql);
            statement.bindAll({month.toMSecsSinceEpoch(), month.addMonths(1).toMSecsSinceEpoch()});
            (void)bench::readAllColumns(statement);
        }
    });
    report("1,000-row month reload x20 (read, sort, wrap, group)", reload, "bare SQL of the same rows x20", bareReload);
    return 0;
}
