// The data management page's two bulk deletions on a heavy ledger (100,000
// expenses): the undo of 5,000 imported rows beside a bare DELETE of the same
// ids in one transaction (goal <= 1.5x), and beside that DELETE with a bare
// INSERT of the backend deletions the undo queues for them, and the reset of the expense data
// beside the five bare DELETE statements (goal <= 1.2x). Each is run on the
// event loop while a 16 ms timer measures the window's longest stall (goal
// < 50 ms). Each pair runs three times; the medians are compared, and the
// median and worst stall shown. `--expenses N` makes a smaller ledger. Run with
// QT_QPA_PLATFORM=offscreen.
#include "await_blocking.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "core/database/wal_checkpointer.h"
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

#include <algorithm>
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

// The bare DELETE; with `queue`, also the bare INSERT of a backend deletion
// for each row with a cloud id, which the undo owes since it queues one for
// every such row (a push may have landed without its answer).
void bareDeleteIds(Database& db, const QList<qint64>& ids, bool queue = false) {
    db.transaction([&] {
        for (int from = 0; from < ids.size(); from += 500) {
            QVariantList chunk;
            for (qint64 id : ids.mid(from, 500)) chunk << id;
            QString marks = QStringLiteral("?");
            for (int i = 1; i < chunk.size(); ++i) marks += QStringLiteral(",?");
            if (queue)
                db.execute(QStringLiteral("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at) SELECT 'sync_expenses', "
                                          "cloud_id, 0 FROM expenses WHERE cloud_id IS NOT NULL AND id IN (") +
                               marks + QLatin1Char(')'),
                           chunk);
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
    constexpr int kRounds = 3;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    ExpenseDataSource expenses;
    const auto fillLedger = [&] { bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(ledgerCount, 3), {.skipPush = true})); };
    fillLedger();
    db->execute(QStringLiteral("ANALYZE"));
    std::printf("%d expenses in the ledger\n\n", ledgerCount);
    // Each timed run starts with the log copied into the file, so that no
    // checkpoint of the writes before it runs beside it.
    const auto settleLog = [&] {
        if (WalCheckpointer* checkpointer = WalCheckpointer::of(*db)) bench::awaitBlocking(checkpointer->checkpointNow());
    };

    // The undo, as the page runs it: on a connection of its own in a worker
    // thread, queuing a backend deletion for every row with a cloud id. On a
    // shared machine one run is noise: each pair runs kRounds times, in turn,
    // and the medians are compared.
    std::vector<double> undoTimes, bareUndoTimes, bareQueueTimes, undoStalls;
    for (int round = 0; round < kRounds; ++round) {
        const QList<qint64> imported = bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(kImported, 11), {.skipPush = true}));
        const ImportResult result = ImportResult::success({}, kImported, 0, {}, imported, {}, std::nullopt, kImported);
        settleLog();
        const auto [undoMicros, undoStall] = awaitedOnTheLoop([&]() -> QCoro::Task<void> { co_await PersonalImportUndo::run(result); });
        db->execute(QStringLiteral("DELETE FROM pending_deletes"));
        const QList<qint64> again = bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(kImported, 11), {.skipPush = true}));
        settleLog();
        const auto [bareUndoMicros, bareUndoStall] = onTheLoop([&] { bareDeleteIds(*db, again); });
        const QList<qint64> queued = bench::awaitBlocking(expenses.insertAll(benchLedgerExpenses(kImported, 11), {.skipPush = true}));
        settleLog();
        const auto [bareQueueMicros, bareQueueStall] = onTheLoop([&] { bareDeleteIds(*db, queued, true); });
        db->execute(QStringLiteral("DELETE FROM pending_deletes"));
        undoTimes.push_back(undoMicros);
        bareUndoTimes.push_back(bareUndoMicros);
        bareQueueTimes.push_back(bareQueueMicros);
        (void)bareQueueStall;
        undoStalls.push_back(undoStall);
        (void)bareUndoStall;
    }
    const double undoMicros = bench::median(undoTimes), bareUndoMicros = bench::median(bareUndoTimes);
    std::printf("undo of %d imported rows: %.1f ms, bare DELETE in one transaction: %.1f ms, ratio %.2fx (goal <= 1.50x; medians of %d)\n",
                kImported, undoMicros / 1000, bareUndoMicros / 1000, undoMicros / bareUndoMicros, kRounds);
    const double bareQueueMicros = bench::median(bareQueueTimes);
    std::printf("the same beside the bare DELETE and a bare INSERT of the backend deletions: %.1f ms, ratio %.2fx\n",
                bareQueueMicros / 1000, undoMicros / bareQueueMicros);
    std::printf("longest stall during the undo: median %.1f ms, worst %.1f ms (goal < 50 ms)\n\n", bench::median(undoStalls),
                *std::max_element(undoStalls.begin(), undoStalls.end()));

    std::vector<double> resetTimes, bareResetTimes, resetStalls;
    for (int round = 0; round < kRounds; ++round) {
        settleLog();
        const auto [resetMicros, resetStall] = awaitedOnTheLoop([&] { return ExpenseDataReset::runOnWorker(db); });
        fillLedger();
        settleLog();
        const auto [bareResetMicros, bareResetStall] = onTheLoop([&] {
            for (const QString& table : ExpenseDataReset::tables()) db->execute(QStringLiteral("DELETE FROM ") + table);
        });
        fillLedger();
        resetTimes.push_back(resetMicros);
        bareResetTimes.push_back(bareResetMicros);
        resetStalls.push_back(resetStall);
        (void)bareResetStall;
    }
    const double resetMicros = bench::median(resetTimes), bareResetMicros = bench::median(bareResetTimes);
    std::printf("reset of %d expenses: %.1f ms, five bare DELETE statements: %.1f ms, ratio %.2fx (goal <= 1.20x; medians of %d)\n",
                ledgerCount, resetMicros / 1000, bareResetMicros / 1000, resetMicros / bareResetMicros, kRounds);
    std::printf("longest stall during the reset: median %.1f ms, worst %.1f ms (goal < 50 ms)\n", bench::median(resetStalls),
                *std::max_element(resetStalls.begin(), resetStalls.end()));
    return 0;
}
