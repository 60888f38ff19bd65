// The expense search and the month list on a heavy ledger: 100,000 expenses
// over eight years and 6,000 incomes. A search over the whole period for
// "coffee" (34,000 rows shown) and for "birthday" (161), expenses and
// incomes, the date sort with day groups, is timed from the moment the
// typing pause ends to the first screen of rows ready for the list (the
// count, the totals, the day headers and the first rows' whole records),
// beside a bare indexed SQL of what that screen shows (the count and totals
// in SQL, the first rows read whole by type) in this program; and to the
// whole list read to its end, beside a bare indexed read of every matching
// row by type. A 1,000-row month reload (read, sorted, wrapped and grouped
// by day) likewise. Then the growth table: both searches at 10,000, 100,000
// and 300,000 expenses, to show that their cost follows the rows shown, not
// the ledger. `--expenses N` makes the first ledger another size;
// `--no-growth` skips the table.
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
#include "features/expense/data/expense_row_reader.h"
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
    if (i % 9 == 0) expense.memo = QStringLiteral("iced COFFEE %1").arg(i);
    else if (i % 563 == 1) expense.memo = QStringLiteral("Birthday cake %1").arg(i);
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

// One ledger of `count` expenses over eight years, the month of 1,000 rows
// and 6,000 incomes, in a folder of its own.
struct Ledger {
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<Database> db;
    qint64 first = 0;
    qint64 step = 0;
};

Ledger fillLedger(int count) {
    Ledger ledger;
    bench::forgetConnections();
    ledger.dir = std::make_unique<QTemporaryDir>();
    AppPaths::setApplicationSupportFolderOverride(ledger.dir->path());
    ledger.db = bench::openBlocking();
    ExpenseDataSource source;
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    ledger.first = end.addYears(-8).toMSecsSinceEpoch();
    ledger.step = (end.toMSecsSinceEpoch() - ledger.first) / count;
    QList<Expense> expenses;
    expenses.reserve(count + 1000);
    for (int i = 0; i < count; ++i) expenses.append(generated(i, ledger.first + qint64(i) * ledger.step));
    // One month of 1,000 rows for the reload.
    for (int i = 0; i < 1000; ++i)
        expenses.append(generated(i, QDateTime(QDate(2026, 5, 1 + i % 31), QTime(8 + i % 12, i % 60)).toMSecsSinceEpoch()));
    (void)awaitBlocking(source.insertAll(expenses, {.skipPush = true}));
    Database& db = *ledger.db;
    db.transaction([&] {
        for (int i = 0; i < 6000; ++i) {
            db.insert(QStringLiteral("incomes"),
                      Row{{"id", QStringLiteral("income-%1").arg(i)}, {"amount", 250000.0 + i},
                          {"date", ledger.first + qint64(i) * ledger.step * count / 6000},
                          {"source", i % 10 == 0 ? QStringLiteral("Coffee shop refund") : QStringLiteral("Salary")},
                          {"category_id", "salary"}});
        }
    });
    db.exec(QStringLiteral("ANALYZE"));
    return ledger;
}

struct SearchTiming {
    int rowsShown = 0;
    Measured ours;       // to the first screen
    Measured bare;       // the first screen, bare
    Measured oursWhole;  // to the whole list read
    Measured bareWhole;  // every matching row read, bare
};

// The rows of the first screen and a few below it, as the list first asks.
constexpr int kFirstScreenRows = ExpenseSearchResultsModel::kRowsPerFetch;

// The search for `text` on the open ledger: the page is open and its first
// search has run; the timing starts where the 300 ms pause after the typing
// ends and stops when the list model holds the first screen (`whole`: when
// every row has been given to the list with its record).
Measured timeSearchOnce(const std::shared_ptr<Preferences>& preferences, const QString& text, bool whole, int* rowsShown) {
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ExpenseSearchController> controller;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const Measured measured = inChild(
        [&] {
            container = std::make_unique<ProviderContainer>(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
            ExpenseSearchParameters parameters;
            parameters.types = std::vector{SearchEntryType::expense, SearchEntryType::income};
            controller = std::make_unique<ExpenseSearchController>(*container, parameters);
            controller->start();
            while (!controller->hasSearched() || controller->isLoading()) QCoreApplication::processEvents();
            controller->setQueryText(text);
        },
        [&] {
            const int before = controller->searchGeneration();
            controller->searchNow();
            while (controller->searchGeneration() == before || controller->isLoading()) QCoreApplication::processEvents();
            const search::SearchSummary summary = controller->summary();
            ExpenseSearchResultsModel model;
            model.setResults(controller->results(), controller->incomeResults(), controller->sortOption(), controller->isAscending(),
                             controller->recordReader());
            if (whole) {
                while (model.canFetchMore({})) model.fetchMore({});
                for (int row = 0; row < model.rowCount(); ++row) (void)model.expenseAt(row);
            }
            const int shown = summary.count + summary.excludedCount;
            [[maybe_unused]] const ssize_t written = write(pipeFds[1], &shown, sizeof shown);
        });
    close(pipeFds[1]);  // a child that died wrote nothing: the read ends
    if (rowsShown) {
        [[maybe_unused]] const ssize_t got = read(pipeFds[0], rowsShown, sizeof *rowsShown);
    }
    close(pipeFds[0]);
    return measured;
}

const QString kMatchingExpenses = QStringLiteral(
    " FROM expenses WHERE id IN (SELECT rowid FROM expense_text_index WHERE expense_text_index MATCH ?) AND date >= ? AND date < ? "
    "AND deleted_at IS NULL");
const QString kMatchingIncomes = QStringLiteral(" FROM incomes WHERE deleted_at IS NULL AND (source LIKE ? OR memo LIKE ?)");

QVariantList expenseBindings(const QString& text) {
    return {QString(QLatin1Char('"') + text + QLatin1Char('"')), QDateTime(QDate(2000, 1, 1), QTime()).toMSecsSinceEpoch(),
            QDateTime(QDate(2100, 1, 1), QTime()).toMSecsSinceEpoch()};
}

QVariantList incomeBindings(const QString& text) {
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    return QVariantList{pattern, pattern};
}

SearchTiming timeSearch(Database& db, const std::shared_ptr<Preferences>& preferences, const QString& text) {
    SearchTiming timing;
    timing.ours = timeSearchOnce(preferences, text, false, &timing.rowsShown);
    timing.oursWhole = timeSearchOnce(preferences, text, true, nullptr);
    timing.bare = inChild([&] {
        // What the first screen shows, the plain SQL way through the same
        // index: the count, the excluded count and both totals in SQL, then
        // the newest rows of each kind read whole by type.
        Statement expenseFigures = db.prepare(
            QStringLiteral("SELECT COUNT(*), SUM(is_excluded_from_budget = 1), "
                           "SUM(CASE WHEN is_excluded_from_budget = 1 THEN 0 ELSE ROUND(amount) END)") +
            kMatchingExpenses);
        expenseFigures.bindAll(expenseBindings(text));
        qint64 sum = bench::readAllColumns(expenseFigures);
        Statement incomeFigures = db.prepare(QStringLiteral("SELECT COUNT(*), SUM(ROUND(amount))") + kMatchingIncomes);
        incomeFigures.bindAll(incomeBindings(text));
        sum += bench::readAllColumns(incomeFigures);
        Statement expenses = db.prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() + kMatchingExpenses +
                                        QStringLiteral(" ORDER BY date DESC, id DESC LIMIT %1").arg(kFirstScreenRows));
        expenses.bindAll(expenseBindings(text));
        sum += bench::readAllColumns(expenses);
        Statement incomes = db.prepare(QStringLiteral("SELECT id, amount, date, source, memo, category_id") + kMatchingIncomes +
                                       QStringLiteral(" ORDER BY date DESC LIMIT %1").arg(kFirstScreenRows));
        incomes.bindAll(incomeBindings(text));
        sum += bench::readAllColumns(incomes);
        (void)sum;
    });
    timing.bareWhole = inChild([&] {
        // Every matching row read bare through the same index, every column
        // by type, and the incomes likewise, newest first.
        Statement expenses = db.prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() + kMatchingExpenses +
                                        QStringLiteral(" ORDER BY date DESC, id DESC"));
        expenses.bindAll(expenseBindings(text));
        qint64 sum = bench::readAllColumns(expenses);
        Statement incomes = db.prepare(QStringLiteral("SELECT id, amount, date, source, memo, category_id") + kMatchingIncomes +
                                       QStringLiteral(" ORDER BY date DESC"));
        incomes.bindAll(incomeBindings(text));
        sum += bench::readAllColumns(incomes);
        (void)sum;
    });
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--expenses", 100000);
    bool growth = true;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--no-growth") growth = false;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir prefsDir;
    auto preferences = std::make_shared<Preferences>(prefsDir.filePath(QStringLiteral("prefs.json")));

    {
        const Ledger ledger = fillLedger(count);
        Database& db = *ledger.db;
        std::printf("%d expenses over 8 years, 6000 incomes\n\n", count);
        for (const Row& row : db.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM expenses WHERE id IN (SELECT rowid FROM "
                                                      "expense_text_index WHERE expense_text_index MATCH '\"coffee\"') AND date >= 0 "
                                                      "AND date < 1 AND deleted_at IS NULL ORDER BY date, id")))
            std::printf("plan: %s\n", row.value(QStringLiteral("detail")).toString().toUtf8().constData());
        std::printf("\n");
        for (const QString& text : {QStringLiteral("coffee"), QStringLiteral("birthday")}) {
            const SearchTiming timing = timeSearch(db, preferences, text);
            std::printf("search \"%s\": %d rows shown (expenses and incomes)\n", text.toUtf8().constData(), timing.rowsShown);
            const QByteArray label = "search \"" + text.toUtf8() + "\", to the first screen";
            report(label.constData(), timing.ours, "bare indexed SQL of the first screen", timing.bare);
            bench::reportRatio(label.constData(), timing.ours.ms * 1000, "bare indexed SQL of the first screen", timing.bare.ms * 1000, 1.5);
            std::printf("goal: under 50 ms at 100,000 expenses: %.1f ms\n\n", timing.ours.ms);
            const QByteArray wholeLabel = "search \"" + text.toUtf8() + "\", the whole list";
            report(wholeLabel.constData(), timing.oursWhole, "bare indexed SQL of every row", timing.bareWhole);
            bench::reportRatio(wholeLabel.constData(), timing.oursWhole.ms * 1000, "bare indexed SQL of every row",
                               timing.bareWhole.ms * 1000, 1.5);

            // The read alone, the former way beside this one: every expense
            // of the period read as a record, then filtered in memory.
            ExpenseRepositoryImpl repository(std::make_shared<ExpenseDataSource>());
            const QDateTime from(QDate(2000, 1, 1), QTime());
            const QDateTime to(QDate(2099, 12, 31), QTime(23, 59, 59));
            const Measured former = inChild([&] { (void)repository.ExpenseRepository::searchByDateRange(from, to, text); });
            const Measured indexed = inChild([&] { (void)repository.searchByDateRange(from, to, text); });
            report("the read, through the text index", indexed, "the read, whole period filtered in memory (former)", former);
            const Measured briefs = inChild([&] { (void)repository.searchBriefsByDateRange(from, to, text); });
            report("the read of briefs, through the text index", briefs, "the read of whole records, through the text index", indexed);
        }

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
        const QString monthSql =
            QStringLiteral("SELECT * FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL ORDER BY date DESC, id DESC");
        const Measured bareReload = inChild([&] {
            for (int round = 0; round < 20; ++round) {
                Statement statement = db.prepare(monthSql);
                statement.bindAll({month.toMSecsSinceEpoch(), month.addMonths(1).toMSecsSinceEpoch()});
                (void)bench::readAllColumns(statement);
            }
        });
        report("1,000-row month reload x20 (read, sort, wrap, group)", reload, "bare SQL of the same rows x20", bareReload);
    }

    if (growth) {
        // The cost of a search follows the rows it shows.
        struct GrowthRow {
            int expenses;
            SearchTiming coffee, birthday;
        };
        std::vector<GrowthRow> table;
        for (const int size : {10000, 100000, 300000}) {
            const Ledger ledger = fillLedger(size);
            table.push_back({size, timeSearch(*ledger.db, preferences, QStringLiteral("coffee")),
                             timeSearch(*ledger.db, preferences, QStringLiteral("birthday"))});
        }
        std::printf("growth of the whole-period search, to the first screen (ms; rows shown; ratio to its bare)\n");
        std::printf("%10s | %28s | %28s\n", "expenses", "\"coffee\"", "\"birthday\"");
        for (const GrowthRow& row : table) {
            std::printf("%10d | %8.1f ms %7d rows %5.2fx | %8.1f ms %7d rows %5.2fx\n", row.expenses, row.coffee.ours.ms,
                        row.coffee.rowsShown, row.coffee.ours.ms / row.coffee.bare.ms, row.birthday.ours.ms,
                        row.birthday.rowsShown, row.birthday.ours.ms / row.birthday.bare.ms);
        }
        std::printf("\ngrowth of the whole-period search, the whole list (ms; ratio to its bare)\n");
        for (const GrowthRow& row : table) {
            std::printf("%10d | %8.1f ms %5.2fx | %8.1f ms %5.2fx\n", row.expenses, row.coffee.oursWhole.ms,
                        row.coffee.oursWhole.ms / row.coffee.bareWhole.ms, row.birthday.oursWhole.ms,
                        row.birthday.oursWhole.ms / row.birthday.bareWhole.ms);
        }
        std::printf("\n");
    }
    bench::ratios().print();
    return 0;
}
