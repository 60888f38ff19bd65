// The expense search and the month list on a heavy ledger: 100,000 expenses
// over eight years and 6,000 incomes. A search over the whole period for
// "coffee" (34,000 rows shown) and for "birthday" (161), expenses and
// incomes, the date sort with day groups, is timed in this process (the
// reads' worker thread lives here) from the moment the typing pause ends:
// to the first screen of rows ready for the list (its day headers and its
// rows' whole records; a long result shows its count and totals a moment
// later), beside a bare indexed SQL of the screen the search showed before
// (the count and totals in SQL, the first rows read whole by type) and a
// bare walk of the date index that finds the same first rows; to the count
// and totals, with the window's longest stall until then; and to the whole
// list read to its end, beside a bare indexed read of every matching row by
// type. Ours and the bares alternate over five rounds; medians. A 1,000-row month reload (read, sorted, wrapped and grouped
// by day) likewise. Then the growth table: both searches at 10,000, 100,000
// and 300,000 expenses, to show that their cost follows the rows shown, not
// the ledger. `--expenses N` makes the first ledger another size;
// `--no-growth` skips the table.
#include "platform/clock/local_time_zone_file.h"
#include "bench_support.h"
#include "event_loop_gap.h"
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
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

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
    double firstMs = 0;      // to the first screen
    double figuresMs = 0;    // to the count, the totals and the whole list's briefs
    double wholeMs = 0;      // to the whole list read with its records
    double longestGapMs = 0; // the window's longest stall until the figures
    bool partialFirst = false;
    double bareFirstMs = 0;  // the first screen, bare, through the text index
    double bareWalkMs = 0;   // the first screen, bare, walking the date index with LIKE
    double bareWholeMs = 0;  // every matching row read, bare
};

// The rows of the first screen and a few below it, as the list first asks.
constexpr int kFirstScreenRows = ExpenseSearchResultsModel::kRowsPerFetch;

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct SearchRun {
    double firstMs = 0, figuresMs = 0, wholeMs = 0, longestGapMs = 0;
    int rowsShown = 0;
    bool partialFirst = false;
};

// The waits sleep in the event loop as the window's loop does: a loop that
// spun would take a core from the reads' worker on a loaded machine.
void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The search for `text` on the open ledger, in this process (the worker
// thread of the reads lives here): the page is open and its first search
// has run; the timing starts where the 300 ms pause after the typing ends.
// The first screen: the list model holds its first rows (the partial result
// or the whole one); the figures: the run has ended and the list holds every
// row; the whole list: every row given to the list with its record.
SearchRun runSearch(const std::shared_ptr<Preferences>& preferences, const QString& text) {
    ProviderContainer container(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
    ExpenseSearchParameters parameters;
    parameters.types = std::vector{SearchEntryType::expense, SearchEntryType::income};
    ExpenseSearchController controller(container, parameters);
    controller.start();
    waitUntil([&] { return controller.hasSearched() && !controller.isLoading(); });
    controller.setQueryText(text);

    SearchRun run;
    bench::EventLoopGap gap;
    QElapsedTimer timer;
    timer.start();
    gap.start();
    const int before = controller.searchGeneration();
    controller.searchNow();
    auto firstShown = [&] { return controller.searchGeneration() != before && (!controller.isLoading() || controller.isPartial()); };
    waitUntil(firstShown);
    ExpenseSearchResultsModel model;
    model.setResults(controller.results(), controller.incomeResults(), controller.sortOption(), controller.isAscending(),
                     controller.recordReader());
    run.partialFirst = controller.isPartial();
    if (!run.partialFirst) (void)controller.summary();
    run.firstMs = timer.nsecsElapsed() / 1e6;
    if (run.partialFirst) {
        waitUntil([&] { return !controller.isLoading(); });
        model.continueResults(controller.results(), controller.incomeResults(), controller.sortOption(), controller.isAscending(),
                              controller.recordReader());
    }
    const search::SearchSummary summary = controller.summary();
    run.figuresMs = timer.nsecsElapsed() / 1e6;
    gap.stopCountingTheLastStretch();
    run.longestGapMs = gap.longestGapMs();
    run.rowsShown = summary.count + summary.excludedCount;
    while (model.canFetchMore({})) model.fetchMore({});
    for (int row = 0; row < model.rowCount(); ++row) (void)model.expenseAt(row);
    run.wholeMs = timer.nsecsElapsed() / 1e6;
    return run;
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

// What the old first screen showed, the plain SQL way through the text
// index: the count, the excluded count and both totals in SQL, then the
// newest rows of each kind read whole by type.
void bareFirstScreenThroughTheIndex(Database& db, const QString& text) {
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
}

// What the first screen of rows shows, the plainest way that finds them
// without the text index: the date index walked newest first with LIKE,
// the first rows read whole by type, and the incomes of the same days.
void bareFirstScreenWalked(Database& db, const QString& text) {
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    Statement expenses = db.prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                    QStringLiteral(", date FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL "
                                                   "AND (store LIKE ? OR memo LIKE ?) ORDER BY date DESC, id DESC LIMIT %1")
                                        .arg(kFirstScreenRows));
    expenses.bindAll({QDateTime(QDate(2000, 1, 1), QTime()).toMSecsSinceEpoch(),
                      QDateTime(QDate(2100, 1, 1), QTime()).toMSecsSinceEpoch(), pattern, pattern});
    qint64 sum = 0;
    qint64 oldest = 0;
    while (expenses.step()) {
        const int dateColumn = expenses.columnCount() - 1;
        for (int column = 0; column < dateColumn; ++column) {
            switch (expenses.columnType(column)) {
                case Statement::ColumnType::Integer: sum += expenses.columnInt64(column); break;
                case Statement::ColumnType::Real: sum += qint64(expenses.columnDouble(column)); break;
                case Statement::ColumnType::Text: sum += expenses.columnText(column).size(); break;
                default: break;
            }
        }
        oldest = expenses.columnInt64(dateColumn);
    }
    Statement incomes = db.prepare(QStringLiteral("SELECT id, amount, date, source, memo, category_id") + kMatchingIncomes +
                                   QStringLiteral(" AND date >= ? ORDER BY date DESC"));
    incomes.bindAll(incomeBindings(text) + QVariantList{oldest});
    sum += bench::readAllColumns(incomes);
    (void)sum;
}

// Every matching row read bare through the same index, every column by
// type, and the incomes likewise, newest first.
void bareWholeList(Database& db, const QString& text) {
    Statement expenses = db.prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() + kMatchingExpenses +
                                    QStringLiteral(" ORDER BY date DESC, id DESC"));
    expenses.bindAll(expenseBindings(text));
    qint64 sum = bench::readAllColumns(expenses);
    Statement incomes = db.prepare(QStringLiteral("SELECT id, amount, date, source, memo, category_id") + kMatchingIncomes +
                                   QStringLiteral(" ORDER BY date DESC"));
    incomes.bindAll(incomeBindings(text));
    sum += bench::readAllColumns(incomes);
    (void)sum;
}

// Ours and the bares alternate, five rounds; each figure is the median.
SearchTiming timeSearch(Database& db, const std::shared_ptr<Preferences>& preferences, const QString& text) {
    std::vector<double> first, figures, whole, gaps, bareFirst, bareWalk, bareWhole;
    SearchTiming timing;
    for (int round = 0; round < 5; ++round) {
        const SearchRun run = runSearch(preferences, text);
        first.push_back(run.firstMs);
        figures.push_back(run.figuresMs);
        whole.push_back(run.wholeMs);
        gaps.push_back(run.longestGapMs);
        timing.rowsShown = run.rowsShown;
        timing.partialFirst = run.partialFirst;
        bareFirst.push_back(bench::microsOfOnce([&] { bareFirstScreenThroughTheIndex(db, text); }) / 1000);
        bareWalk.push_back(bench::microsOfOnce([&] { bareFirstScreenWalked(db, text); }) / 1000);
        bareWhole.push_back(bench::microsOfOnce([&] { bareWholeList(db, text); }) / 1000);
    }
    timing.firstMs = medianOf(first);
    timing.figuresMs = medianOf(figures);
    timing.wholeMs = medianOf(whole);
    timing.longestGapMs = medianOf(gaps);
    timing.bareFirstMs = medianOf(bareFirst);
    timing.bareWalkMs = medianOf(bareWalk);
    timing.bareWholeMs = medianOf(bareWhole);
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
            std::printf("search \"%s\": %d rows shown (expenses and incomes); the first screen %s\n", text.toUtf8().constData(),
                        timing.rowsShown, timing.partialFirst ? "comes before the figures" : "holds every row");
            const QByteArray label = "search \"" + text.toUtf8() + "\", to the first screen";
            bench::reportRatio(label.constData(), timing.firstMs * 1000, "bare SQL of the first screen, text index",
                               timing.bareFirstMs * 1000, 1.5);
            std::printf("%-44s %12.1f us (%.2fx)\n", "bare SQL of the first rows, date index + LIKE", timing.bareWalkMs * 1000,
                        timing.firstMs / timing.bareWalkMs);
            std::printf("goal: under 50 ms at 100,000 expenses: %.1f ms\n", timing.firstMs);
            const QByteArray figuresLabel = "search \"" + text.toUtf8() + "\", to the count and totals";
            bench::reportRatio(figuresLabel.constData(), timing.figuresMs * 1000, "bare SQL of the first screen, text index",
                               timing.bareFirstMs * 1000, 1.5);
            std::printf("the window's longest stall until the figures: %.1f ms (goal <= 50 ms)\n\n", timing.longestGapMs);
            const QByteArray wholeLabel = "search \"" + text.toUtf8() + "\", the whole list";
            bench::reportRatio(wholeLabel.constData(), timing.wholeMs * 1000, "bare indexed SQL of every row",
                               timing.bareWholeMs * 1000, 1.5);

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
            std::printf("%10d | %8.1f ms %7d rows %5.2fx | %8.1f ms %7d rows %5.2fx\n", row.expenses, row.coffee.firstMs,
                        row.coffee.rowsShown, row.coffee.firstMs / row.coffee.bareFirstMs, row.birthday.firstMs,
                        row.birthday.rowsShown, row.birthday.firstMs / row.birthday.bareFirstMs);
        }
        std::printf("\ngrowth of the whole-period search, the whole list (ms; ratio to its bare)\n");
        for (const GrowthRow& row : table) {
            std::printf("%10d | %8.1f ms %5.2fx | %8.1f ms %5.2fx\n", row.expenses, row.coffee.wholeMs,
                        row.coffee.wholeMs / row.coffee.bareWholeMs, row.birthday.wholeMs,
                        row.birthday.wholeMs / row.birthday.bareWholeMs);
        }
        std::printf("\n");
    }
    bench::ratios().print();
    return 0;
}
