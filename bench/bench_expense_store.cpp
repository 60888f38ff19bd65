// The expense store on 100,000 expenses over eight years: a one-month
// getByDateRange mapped to records, store suggestions per keystroke (p50 and
// p95; goal p95 under 16 ms) and a 10,000-row insertAll, each beside the same SQL run bare in this
// program, with the ratio. The month read should stay within 1.3x of bare
// SQL and use idx_expenses_date. `--expenses N` makes a smaller ledger.
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "bench_support.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/database/wal_checkpointer.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_row_reader.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quillet;
using bench::awaitBlocking;
using bench::microsPerRun;
using bench::openBlocking;

namespace {

void report(const char* label, double measured, const char* bareLabel, double bare) {
    std::printf("%-40s %10.1f us\n%-40s %10.1f us\nratio %.2fx\n\n", label, measured, bareLabel, bare, measured / bare);
}

const QStringList kStores{QStringLiteral("Starbucks"), QStringLiteral("Star Mart"), QStringLiteral("Subway"),
                          QStringLiteral("GS25"), QStringLiteral("Olive Young"), QStringLiteral("이마트"),
                          QStringLiteral("Stationery 100%"), QStringLiteral("Steak_House")};

Expense generated(int i, qint64 date) {
    Expense expense;
    expense.store = kStores[i % kStores.size()] + (i % 5 == 0 ? QStringLiteral(" %1").arg(i % 400) : QString());
    expense.amount = 1000.5 + i % 50000;
    expense.categoryId = i % 3 ? QStringLiteral("food") : QStringLiteral("cafe");
    expense.date = date;
    expense.memo = i % 4 == 0 ? std::optional<QString>(QStringLiteral("memo %1").arg(i)) : std::nullopt;
    expense.isExcludedFromBudget = i % 17 == 0;
    return expense;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    ExpenseDataSource source;

    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    const qint64 first = end.addYears(-8).toMSecsSinceEpoch();
    const qint64 step = (end.toMSecsSinceEpoch() - first) / count;
    QList<Expense> ledger;
    for (int i = 0; i < count; ++i) ledger.append(generated(i, first + qint64(i) * step));
    (void)awaitBlocking(source.insertAll(ledger, {.skipPush = true}));
    db->exec(QStringLiteral("ANALYZE"));
    std::printf("%d expenses over 8 years\n\n", count);

    // One month mapped to records.
    const QDateTime monthStart(QDate(2025, 2, 1), QTime(0, 0));
    const QDateTime monthEnd(QDate(2025, 2, 28), QTime(0, 0));
    const QString monthSql = QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                             QStringLiteral(" FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL ORDER BY date DESC, id DESC");
    for (const Row& row : db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + monthSql,
                                    {monthStart.toMSecsSinceEpoch(), monthEnd.addDays(1).toMSecsSinceEpoch()}))
        std::printf("plan: %s\n", row.value(QStringLiteral("detail")).toString().toUtf8().constData());
    int monthRows = 0;
    const double month = microsPerRun(50, [&] { monthRows = int(source.getByDateRange(monthStart, monthEnd).size()); });
    Statement bareMonth = db->prepare(monthSql);
    const double bareMonthRead = microsPerRun(50, [&] {
        bareMonth.bindAll({monthStart.toMSecsSinceEpoch(), monthEnd.addDays(1).toMSecsSinceEpoch()});
        (void)bench::readAllColumns(bareMonth);
        bareMonth.reset();
    });
    std::printf("month rows: %d\n", monthRows);
    report("getByDateRange (one month, records)", month, "same SQL bare, columns read", bareMonthRead);

    // Store suggestions, one call per keystroke of a few typed names, beside
    // the plainest SQL of the same answer: every live row of the prefix
    // grouped by store (the prefix served by the same index).
    std::vector<std::function<void()>> typed;
    std::vector<std::function<void()>> bareTyped;
    Statement bareSuggest = db->prepare(QStringLiteral(
        "SELECT store FROM expenses WHERE deleted_at IS NULL AND TRIM(store) != '' AND store LIKE ? ESCAPE '\\' "
        "GROUP BY store ORDER BY MAX(date) DESC LIMIT ?"));
    for (const QString& name : {QStringLiteral("Starbucks"), QStringLiteral("Stationery 100%"), QStringLiteral("olive"),
                               QStringLiteral("이마트")}) {
        for (int length = 1; length <= name.size(); ++length) {
            const QString prefix = name.left(length);
            typed.push_back([&source, prefix] { (void)source.suggestStores(prefix); });
            QString pattern = prefix;
            pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
            pattern += QLatin1Char('%');
            bareTyped.push_back([&bareSuggest, pattern] {
                bareSuggest.bindAll({pattern, 5});
                while (bareSuggest.step()) (void)bareSuggest.columnText(0);
                bareSuggest.reset();
            });
        }
    }
    const auto [p50, p95] = bench::percentiles(typed, 5);
    const auto [bareP50, bareP95] = bench::percentiles(bareTyped, 5);
    report("suggestStores per keystroke, p50", p50, "grouped SQL bare, p50", bareP50);
    report("suggestStores per keystroke, p95", p95, "grouped SQL bare, p95", bareP95);
    std::printf("goal: p95 under 16 ms per keystroke: %.2f ms (%s)\n\n", p95 / 1000.0, p95 < 16000 ? "met" : "missed");

    // 10,000 new rows in one call, beside the plainest insert of the same
    // rows: every column insertAll writes bound from a value list, a new
    // random (v4) cloud id per row, in one transaction, into the same table,
    // so the same indexes and text-index triggers fire on both sides. Each
    // round removes its rows again; the sides take turns going first.
    QList<Expense> batch;
    for (int i = 0; i < 10000; ++i) batch.append(generated(i, first + qint64(i) * step));
    const qint64 lastLedgerId = db->queryValue(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong();
    const QString bareColumns = QStringLiteral(
        "store, amount, categoryId, date, originalText, imagePath, items, memo, is_fixed_expense, fixed_expense_id, "
        "is_installment, installment_months, installment_current, installment_group_id, is_early_payoff, "
        "is_excluded_from_budget, created_at, updated_at, input_source, ai_suggested_category_id, payment_method_id, cloud_id, "
        "is_dirty");
    auto bareInsertAll = [&] {
        const QString now = nowInstant().toIso8601();
        db->transaction([&] {
            Statement insert = db->prepare(QStringLiteral("INSERT INTO expenses (") + bareColumns +
                                           QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const Expense& expense : std::as_const(batch)) {
                insert.bindAll({expense.store, expense.amount, expense.categoryId, expense.date, nullable(expense.originalText),
                                nullable(expense.imagePath), PurchaseItemList::toJson(expense.items), nullable(expense.memo),
                                expense.isFixedExpense ? 1 : 0, nullable(expense.fixedExpenseId), expense.isInstallment ? 1 : 0,
                                nullable(expense.installmentMonths), nullable(expense.installmentCurrent),
                                nullable(expense.installmentGroupId), expense.isEarlyPayoff ? 1 : 0,
                                expense.isExcludedFromBudget ? 1 : 0, now, now, QVariant(), nullable(expense.aiSuggestedCategoryId),
                                nullable(expense.paymentMethodId), QUuid::createUuid().toString(QUuid::WithoutBraces), 1});
                insert.step();
                insert.reset();
            }
        });
    };
    // What a side stored, without the columns that differ by nature (id,
    // cloud id, times), each value with its SQLite type.
    auto storedRows = [&] {
        QList<QVariantList> rows;
        Statement read = db->prepare(QStringLiteral("SELECT ") + bareColumns + QStringLiteral(" FROM expenses WHERE id > ? ORDER BY id"));
        read.bind(1, lastLedgerId);
        while (read.step()) {
            QVariantList values;
            for (int column = 0; column < read.columnCount(); ++column) {
                const QString name = read.columnName(column);
                if (name == QLatin1StringView("created_at") || name == QLatin1StringView("updated_at")) continue;
                if (name == QLatin1StringView("cloud_id")) {
                    values << (QUuid::fromString(read.columnText(column)).version() == QUuid::Random);
                    continue;
                }
                values << read.column(column) << int(read.columnType(column));
            }
            rows.append(values);
        }
        return rows;
    };
    // The removal's log is copied into the file before the next side runs,
    // so that no checkpoint runs beside a timed insert.
    auto removeBatch = [&] {
        db->execute(QStringLiteral("DELETE FROM expenses WHERE id > ?"), {lastLedgerId});
        if (WalCheckpointer* checkpointer = WalCheckpointer::of(*db)) awaitBlocking(checkpointer->checkpointNow());
    };
    removeBatch();
    double insertAll = 1e18;
    double bareInsert = 1e18;
    bool sameRows = true;
    for (int round = 0; round < 4; ++round) {
        QList<QVariantList> ours;
        QList<QVariantList> bare;
        for (int side = 0; side < 2; ++side) {
            if ((side + round) % 2 == 0) {
                insertAll = std::min(insertAll, bench::microsOfOnce([&] { (void)awaitBlocking(source.insertAll(batch, {.skipPush = true})); }));
                ours = storedRows();
            } else {
                bareInsert = std::min(bareInsert, bench::microsOfOnce(bareInsertAll));
                bare = storedRows();
            }
            removeBatch();
        }
        sameRows = sameRows && ours == bare && ours.size() == batch.size();
    }
    std::printf("stored rows equal on both sides: %s\n", sameRows ? "yes" : "NO");
    bench::reportRatio("insertAll of 10,000 expenses", insertAll, "same inserts bare in one transaction", bareInsert, 1.5);
    return 0;
}
