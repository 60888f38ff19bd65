// The income store on 10,000 incomes over eight years beside 100,000
// expenses: a month read mapped to records, source suggestions per keystroke
// (p50 and p95), a 50,000-row import and its undo, each beside the same work
// done bare in this program, with the ratio. Goals: the month read within
// 1.3x of bare SQL through idx_incomes_date; suggestions within 1.2x and
// under 16 ms; the import and the undo within 1.5x. The import runs on the
// event loop's thread in one call, so its duration is the longest stall.
// `--incomes N` and `--expenses N` make a smaller ledger.
#include "platform/clock/local_time_zone_file.h"
#include "bench_support.h"
#include "core/database/sql_like.h"
#include "core/database/sql_placeholders.h"
#include "features/income/data/income_data_source.h"
#include "features/income/data/income_repository_impl.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quillet;
using bench::microsPerRun;

namespace {

// Three names start with "Sa" and four with "S", so a short prefix matches several sources and a
// longer one narrows to a single name. "Dividend 5%" and "Rent_income" hold the two LIKE
// wildcards, so a typed prefix must be escaped to match them literally.
const QStringList kSources{QStringLiteral("Salary"), QStringLiteral("Sales bonus"), QStringLiteral("Savings interest"),
                           QStringLiteral("Side job"), QStringLiteral("Dividend 5%"), QStringLiteral("용돈"),
                           QStringLiteral("Rent_income"), QStringLiteral("Refund")};

// Builds everything from i, so each run gets the same rows. Each fifth row adds a number to its
// source: i = 20 gives "Dividend 5% 20", while i = 4 gives plain "Dividend 5%". From 600 rows up
// that makes 128 distinct sources for the suggestions to group.
Income generated(int i, qint64 date, const QString& id = {}) {
    Income income;
    income.id = id;
    income.amount = 10000.5 + i % 3000000;
    income.categoryId = i % 3 ? QStringLiteral("income_salary") : QStringLiteral("income_bonus");
    income.date = date;
    income.source = kSources[i % kSources.size()] + (i % 5 == 0 ? QStringLiteral(" %1").arg(i % 300) : QString());
    income.memo = i % 4 == 0 ? std::optional<QString>(QStringLiteral("memo %1").arg(i)) : std::nullopt;
    return income;
}

// Takes both times in microseconds and also files the pair with the shared ratios, which are
// printed together at the end of main.
void report(const char* label, double measured, const char* bareLabel, double bare) {
    std::printf("%-44s %12.1f us\n%-44s %12.1f us\nratio %.2fx\n\n", label, measured, bareLabel, bare, measured / bare);
    bench::ratios().add(label, measured, bare);
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int incomes = bench::intOption(argc, argv, "--incomes", 10000);
    const int expenses = bench::intOption(argc, argv, "--expenses", 100000);
    const int imported = bench::intOption(argc, argv, "--import", 50000);
    // Drops every Qt log message, warnings included, so only the printf lines reach the console.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    // Has to come before the database is opened, so that the ledger lands in the temporary folder.
    // As dir is declared before db, it is also destroyed after it.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    IncomeDataSource source;
    IncomeRepositoryImpl repository;

    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    const QDateTime start = end.addYears(-8);
    bench::insertSpreadExpenses(*db, expenses, start, end);
    // Whole milliseconds between two incomes, so incomes must not be zero. With 10,000 over eight
    // years the step is about seven hours, which puts some 96 rows in February 2025.
    const qint64 step = (end.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / incomes;
    QList<Income> ledger;
    for (int i = 0; i < incomes; ++i) ledger.append(generated(i, start.toMSecsSinceEpoch() + qint64(i) * step));
    (void)source.insertAll(ledger);
    // Gathers the planner's statistics once the rows are in, and before the timed statements are
    // prepared.
    db->exec(QStringLiteral("ANALYZE"));
    std::printf("%d incomes over 8 years beside %d expenses\n\n", incomes, expenses);

    // One month mapped to records.
    const QDateTime monthStart(QDate(2025, 2, 1), QTime(0, 0));
    // The SQL includes both bounds, so the month ends one millisecond before March: 2025-02-28
    // 23:59:59.999.
    const QDateTime monthEnd = QDateTime(QDate(2025, 3, 1), QTime(0, 0)).addMSecs(-1);
    const QString monthSql =
        QStringLiteral("SELECT * FROM incomes WHERE date >= ? AND date <= ? AND deleted_at IS NULL ORDER BY date DESC, id DESC");
    const QVariantList bounds{monthStart.toMSecsSinceEpoch(), monthEnd.toMSecsSinceEpoch()};
    for (const Row& row : db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + monthSql, bounds))
        std::printf("plan: %s\n", row.value(QStringLiteral("detail")).toString().toUtf8().constData());
    int monthRows = 0;
    const double month = microsPerRun(200, [&] { monthRows = int(repository.getByMonth(2025, 2).value().size()); });
    // Prepared once outside the timing, so the bare side pays for binding, reading and resetting
    // but not for parsing the SQL.
    Statement bareMonth = db->prepare(monthSql);
    const double bareMonthRead = microsPerRun(200, [&] {
        bareMonth.bindAll(bounds);
        (void)bench::readAllColumns(bareMonth);
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next run depends on this.
        bareMonth.reset();
    });
    std::printf("month rows: %d\n", monthRows);
    report("getByMonth (records)", month, "same SQL bare, columns read", bareMonthRead);

    // Source suggestions, one call per keystroke of a few typed names.
    std::vector<std::function<void()>> typed;
    // Filled in step with typed: the same index holds the same keystroke in both lists.
    std::vector<std::function<void()>> bareTyped;
    Statement bareSuggest = db->prepare(QStringLiteral(
        "SELECT source FROM incomes WHERE deleted_at IS NULL AND source IS NOT NULL AND TRIM(source) != '' "
        "AND source LIKE ? ESCAPE '\\' GROUP BY source ORDER BY MAX(date) DESC LIMIT ?"));
    for (const QString& name : {QStringLiteral("Salary"), QStringLiteral("Dividend 5%"), QStringLiteral("Rent_income"),
                               QStringLiteral("용돈")}) {
        // One entry per typed length: 6, 11, 11 and 2 characters make 30 keystrokes.
        for (int length = 1; length <= name.size(); ++length) {
            const QString prefix = name.left(length);
            // The prefix is captured by value because the call runs after this loop has ended.
            typed.push_back([&source, prefix] { (void)source.suggestSources(prefix); });
            // Only the final % is a wildcard. Typing "Dividend 5%" gives the pattern "Dividend
            // 5\%%", which finds "Dividend 5% 20" too.
            const QString pattern = sqlLikeLiteral(prefix) + QLatin1Char('%');
            bareTyped.push_back([&bareSuggest, pattern] {
                bareSuggest.bindAll({pattern, 5});
                while (bareSuggest.step()) (void)bareSuggest.columnText(0);
                bareSuggest.reset();
            });
        }
    }
    const auto [p50, p95] = bench::percentiles(typed, 5);
    const auto [bareP50, bareP95] = bench::percentiles(bareTyped, 5);
    report("suggestSources per keystroke, p50", p50, "same SQL bare, p50", bareP50);
    report("suggestSources per keystroke, p95", p95, "same SQL bare, p95", bareP95);

    // An import of many rows, then its undo; the bare pair works on rows of its own.
    QList<Income> batch;
    QStringList batchIds;
    for (int i = 0; i < imported; ++i) {
        batchIds << QStringLiteral("import-%1").arg(i);
        // The dates wrap around the ledger's: with 10,000 incomes, import row 10,000 gets the date
        // of row 0 again. The explicit id is what the undo later deletes by.
        batch.append(generated(i, start.toMSecsSinceEpoch() + qint64(i % incomes) * step, batchIds.last()));
    }
    // Timed once, since a second run would meet ids already stored.
    const double import = bench::microsOfOnce([&] { (void)repository.saveAllForImport(batch); });
    const QString now = QStringLiteral("2025-03-10T09:00:00.000");
    const double bareImport = bench::microsOfOnce([&] {
        // Without the surrounding transaction SQLite would commit after each insert, and the bare
        // time would mostly measure commits.
        db->transaction([&] {
            Statement insert = db->prepare(QStringLiteral(
                "INSERT INTO incomes (id, amount, category_id, date, source, memo, is_fixed_income, fixed_income_id, created_at, "
                "updated_at, cloud_id, is_dirty) VALUES (?, ?, ?, ?, ?, ?, 0, NULL, ?, ?, ?, 1)"));
            for (int i = 0; i < batch.size(); ++i) {
                const Income& income = batch[i];
                const QString id = QStringLiteral("bare-%1").arg(i);
                // Nine values for twelve columns, the other three being literals in the SQL. The
                // time fills created_at and updated_at, and the id is bound again as cloud_id.
                insert.bindAll({id, income.amount, nullable(income.categoryId), income.date, nullable(income.source),
                                nullable(income.memo), now, now, id});
                insert.step();
                insert.reset();
            }
        });
    });
    report("saveAllForImport (one call)", import, "same inserts bare in one transaction", bareImport);
    std::printf("longest event-loop stall of the import: %.1f ms\n\n", import / 1000.0);

    QStringList bareIds;
    for (int i = 0; i < imported; ++i) bareIds << QStringLiteral("bare-%1").arg(i);
    // Needs the import above to have run. Each side deletes only its own rows, "import-" here and
    // "bare-" below.
    const double undo = bench::microsOfOnce([&] { (void)repository.deleteAllForImportUndo(batchIds); });
    const double bareUndo = bench::microsOfOnce([&] {
        db->transaction([&] {
            // SQLite limits the parameters of one statement, so the ids go in chunks. The last
            // chunk may be shorter, which is why the placeholders are counted from the chunk
            // itself.
            for (int from = 0; from < imported; from += kSqlIdsPerStatement) {
                const QStringList ids = bareIds.mid(from, kSqlIdsPerStatement);
                const QVariantList chunk(ids.cbegin(), ids.cend());
                db->execute(QStringLiteral("DELETE FROM incomes WHERE id IN (") + sqlPlaceholders(int(chunk.size())) + QLatin1Char(')'),
                            chunk);
            }
        });
    });
    report("deleteAllForImportUndo (one call)", undo, "same chunked DELETE bare", bareUndo);
    bench::ratios().print();
    return 0;
}
