// The data management page's two bulk deletions on a heavy ledger (100,000
// expenses): the undo of 5,000 imported rows beside a bare DELETE of the same
// ids in one transaction (goal <= 1.5x), and the reset of the expense data
// beside the five bare DELETE statements (goal <= 1.2x). Each is run on the
// event loop while a 16 ms timer measures the window's longest stall (goal
// < 50 ms). `--expenses N` makes a smaller ledger. Run with
// QT_QPA_PLATFORM=offscreen.
#include "await_blocking.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "features/expense/data/expense_data_source.h"
#include "features/settings/data/expense_data_reset.h"
#include "features/spreadsheet/data/personal_import_undo.h"
#include "features/spreadsheet/domain/import_result.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <optional>

using namespace quillet;

namespace {

QList<Expense> benchLedgerExpenses(int count, int seed) {
    QList<Expense> expenses;
    expenses.reserve(count);
    for (int i = 0; i < count; ++i) {
        Expense expense;
        expense.store = QStringLiteral("Store %1").arg((i + seed) % 500);
        expense.amount = 1000 + (i * 13 + seed) % 90000;
        expense.categoryId = QStringLiteral("food");
        expense.date = QDateTime(QDate(2020, 1, 1).addDays((i * 7 + seed) % 2900), QTime(12, 0)).toMSecsSinceEpoch();
        expenses.append(expense);
    }
    return expenses;
}

// Runs the work from the event loop and gives its time (µs) and the longest
// gap between two frames of the window around it (ms).
std::pair<double, double> onTheLoop(const std::function<void()>& work) {
    bench::EventLoopGap gap;
    double micros = 0;
    bool done = false;
    gap.start();
    QTimer::singleShot(20, [&] {
        micros = bench::microsOfOnce(work);
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QDeadlineTimer settle(40);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gap.stop();
    return {micros, gap.longestGapMs()};
}

// onTheLoop for work that awaits: its time runs from the start to its end.
std::pair<double, double> awaitedOnTheLoop(const std::function<QCoro::Task<void>()>& work) {
    bench::EventLoopGap gap;
    double micros = 0;
    bool done = false;
    std::optional<QCoro::Task<void>> running;
    gap.start();
    QTimer::singleShot(20, [&] {
        running.emplace([](const std::function<QCoro::Task<void>()>& body, double& took, bool& finished) -> QCoro::Task<void> {
            QElapsedTimer clock;
            clock.start();
            co_await body();
            took = double(clock.nsecsElapsed()) / 1000;
            finished = true;
        }(work, micros, done));
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QDeadlineTimer settle(40);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gap.stop();
    return {micros, gap.longestGapMs()};
}

void bareDeleteIds(Database& db, const QList<qint64>& ids) {
    db.transaction([&] {
        for (int from = 0; from < ids.size(); from += 500) {
            QVariantList chunk;
            for (qint64 id : ids.mid(from, 500)) chunk << id;
            QString marks = QStringLiteral("?");
            for (int i = 1; i < chunk.size(); ++i) marks += QStringLiteral(",?");
            db.execute(QStringLiteral("DELETE FROM expenses WHERE id IN (") + marks + QLatin1Char(')'), chunk);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    const int ledgerCount = bench::intOption(argc, argv, "--expenses", 100000);
    constexpr int kImported = 5000;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    ExpenseDataSource expenses;
    const auto fillLedger = [&] { bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(ledgerCount, 3), {.skipPush = true})); };
    fillLedger();
    db->execute(QStringLiteral("ANALYZE"));
    std::printf("%d expenses in the ledger\n\n", ledgerCount);

    // The undo, as the page runs it: on a connection of its own in a worker
    // thread, queuing a backend deletion for every row with a cloud id.
    const QList<qint64> imported = bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(kImported, 11), {.skipPush = true}));
    const ImportResult result = ImportResult::success({}, kImported, 0, {}, imported, {}, std::nullopt, kImported);
    const auto [undoMicros, undoStall] = awaitedOnTheLoop([&]() -> QCoro::Task<void> { co_await PersonalImportUndo::run(result); });
    db->execute(QStringLiteral("DELETE FROM pending_deletes"));
    const QList<qint64> again = bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(kImported, 11), {.skipPush = true}));
    const auto [bareUndoMicros, bareUndoStall] = onTheLoop([&] { bareDeleteIds(*db, again); });
    std::printf("undo of %d imported rows: %.1f ms, bare DELETE in one transaction: %.1f ms, ratio %.2fx (goal <= 1.50x)\n",
                kImported, undoMicros / 1000, bareUndoMicros / 1000, undoMicros / bareUndoMicros);
    std::printf("longest stall during the undo: %.1f ms (goal < 50 ms)\n\n", undoStall);

    const auto [resetMicros, resetStall] = awaitedOnTheLoop([&] { return ExpenseDataReset::runOnWorker(db); });
    fillLedger();
    const auto [bareResetMicros, bareResetStall] = onTheLoop([&] {
        for (const QString& table : ExpenseDataReset::tables()) db->execute(QStringLiteral("DELETE FROM ") + table);
    });
    std::printf("reset of %d expenses: %.1f ms, five bare DELETE statements: %.1f ms, ratio %.2fx (goal <= 1.20x)\n", ledgerCount,
                resetMicros / 1000, bareResetMicros / 1000, resetMicros / bareResetMicros);
    std::printf("longest stall during the reset: %.1f ms (goal < 50 ms)\n", resetStall);
    (void)bareUndoStall;
    (void)bareResetStall;
    return 0;
}
