// The bulk save of the receipt queue page: 50 analysed personal items saved
// as expenses in one transaction, their pushes awaited together, then one
// synchronisation, against the development backend answering every REST
// request 20 ms late (a real network's round trip). Compared in the same run
// with a bare insertAll of the same rows with their pushes awaited (the same
// work without the queue), and with the local insert alone.
//
// Reported: the total time, the most pushes in flight at once, and what was
// left dirty or missing on the backend.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "fault_injector.h"
#include "features/batch/domain/personal_queue_expense_builder.h"
#include "features/batch/presentation/batch_queue_bulk_save.h"
#include "features/batch/presentation/batch_queue_notifier.h"
#include "features/expense/data/expense_data_source.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/state/provider_container.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace quillet;
using bench::awaitBlocking;

namespace {

// Each run sets up its own backend, folder, database and client, queues the same analysed items
// and times one of three ways to store them. The process-wide push target ties the expense store
// to the run's push service, while a timer on the same event loop samples how many pushes are
// under way. Once the clock is read, the run waits for pushes still open and only then counts rows
// on both sides. The benchmark functions leave their last result in globals, so main has to run
// them before it prints the table.
constexpr int kItems = 50;
constexpr int kDelayMs = 20;
const QString kDeviceId = QStringLiteral("bench-desktop");

// The synchronisation after the save is not what is measured here.
class NoSync : public SyncViewModel {
public:
    NoSync() : SyncViewModel(nullptr) {}
    // Answers true at once without a request, so a caller that awaits the synchronisation goes
    // straight on.
    QCoro::Task<bool> syncNow() override { co_return true; }
};

// Installed only around the timed part, so that writing log lines does not count as saving time.
void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Builds an item that looks fully read, with parsedData set because the bare modes dereference it.
// Store, amount and id differ per item: number 7 gets amount 1007 and, with the minute padded to
// two digits, the time 12:07.
BatchImageItem analysed(int i) {
    auto parsed = std::make_shared<ParsedExpenseData>();
    parsed->store = QStringLiteral("가게 %1").arg(i);
    parsed->amount = 1000 + i;
    parsed->date = QStringLiteral("2026-03-09");
    parsed->time = QStringLiteral("12:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    return BatchImageItem{.id = QStringLiteral("item-%1").arg(i), .capturedAt = QDateTime(QDate(2026, 3, 9), QTime(13, 0)),
                          .status = BatchImageStatus::completed, .parsedData = parsed, .sourceType = PaymentSourceType::gallery};
}

enum class Mode { queueSave, bareInsertWithPushes, localInsertOnly };

struct RunResult {
    double totalMs = 0;
    // Highest count seen by a 1 ms timer, so a shorter peak between two ticks can be missed.
    int peakInFlight = 0;
    // Counts POST requests, not rows.
    int upserts = 0;
    int stillDirty = 0;
    int missingOnBackend = 0;
};

RunResult run(Mode mode) {
    bench::BackendOnThread server;
    QTemporaryDir folder;
    AppPaths::setApplicationSupportFolderOverride(folder.path());
    // Connections are forgotten after the folder changes and before the database opens, so that a
    // run does not go on with the one before it.
    bench::forgetConnections();
    std::shared_ptr<Database> db = bench::openBlocking();
    db->execute(QStringLiteral("INSERT OR IGNORE INTO categories (id, name, emoji, sortOrder, isDefault) VALUES ('other', '기타', 'more_horiz', 999, 1)"));

    BackendClient client(server.config(10000), std::make_unique<MemoryTokenStore>());
    awaitBlocking(client.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123")));
    // Needs the sign-up above to have gone through, since the current user is dereferenced without
    // a check.
    const QString userId = client.auth().currentUser()->id;
    // Runs on the backend's thread while this one waits, so capturing locals by reference holds.
    server.onBackend([&] {
        server.backend().writeRow(QStringLiteral("desktop_sessions"),
                                  Json{{"user_id", toStd(userId)}, {"device_id", toStd(kDeviceId)}, {"is_active", true},
                                       {"expires_at", toStd(SyncCloudDataSource::nowUtcText(1800))}});
        // The delay is added after sign-up and the session row, so it slows only REST requests
        // that come later.
        server.backend().faults().inject(
            {.kind = devbackend::FaultKind::delay, .pathPrefix = QStringLiteral("/rest/v1/"), .delayMs = kDelayMs});
        // Emptied last, so that the count of POSTs at the end leaves out the setup.
        server.backend().requestLog().clear();
    });
    // The lambda keeps its own shared pointer, so the database lives at least as long as the
    // service.
    SyncPushService service(SyncPushService::Dependencies{
        .client = &client, .deviceId = [] { return kDeviceId; }, .database = [db] { return db; }});
    service.setSessionActive(true, userId);
    // The singleton gets the address of a local object, so it must be cleared before this function
    // returns.
    ExpenseDatabase::instance().setRowPushTarget(&service);

    ProviderContainer container{{syncViewModelProvider.overrideWithValue(std::make_shared<NoSync>())}};
    const std::shared_ptr<BatchQueueNotifier> queue = container.read(batchQueueProvider);
    QList<BatchImageItem> items;
    for (int i = 0; i < kItems; ++i) items << analysed(i);
    // All modes fill the queue, though only one saves from it, so their setup is the same and
    // stays outside the clock.
    awaitBlocking(queue->addItems(items));

    RunResult result;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { result.peakInFlight = std::max(result.peakInFlight, service.inFlightCount()); });
    // The timer fires only while this thread's event loop turns, which awaitBlocking sees to
    // during the save.
    sampler.start(1);
    const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
    QElapsedTimer clock;
    clock.start();
    switch (mode) {
        case Mode::queueSave: {
            BatchQueueBulkSave bulkSave(container, queue);
            const BatchQueueSaveOutcome outcome = awaitBlocking(bulkSave.save(items));
            // A failed save is only reported; the run still returns its time, and the dirty and
            // missing counts show what was not stored.
            if (outcome.failure) std::fprintf(stderr, "save failed: %s\n", qPrintable(*outcome.failure));
            break;
        }
        case Mode::bareInsertWithPushes:
        // Both bare modes share this body and differ only in the options. Building the expenses is
        // timed too.
        case Mode::localInsertOnly: {
            QList<Expense> expenses;
            const Instant now = Instant::fromDateTime(QDateTime::currentDateTime());
            for (const BatchImageItem& item : items)
                expenses << PersonalQueueExpenseBuilder::build(QStringLiteral("other"), QStringLiteral("other"), 0, QString(),
                                                                item.imagePath, now, item.ocrText, *item.parsedData);
            ExpenseDataSource store;
            ExpenseDataSource::InsertAllOptions options;
            // Exactly one of the two options is true in either mode: pushes are awaited or
            // skipped.
            options.awaitSyncPush = mode == Mode::bareInsertWithPushes;
            options.skipPush = mode == Mode::localInsertOnly;
            awaitBlocking(store.insertAll(std::move(expenses), options));
            break;
        }
    }
    // Read before the remaining pushes are waited for, so work that outlasts the save is not in
    // the total.
    result.totalMs = clock.nsecsElapsed() / 1e6;
    sampler.stop();
    qInstallMessageHandler(previous);
    while (service.inFlightCount() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Cleared only after the loop above has seen no push in flight, and before the service goes
    // out of scope.
    ExpenseDatabase::instance().setRowPushTarget(nullptr);

    server.onBackend([&] {
        result.upserts = server.backend().requestLog().count("POST", QStringLiteral("/rest/v1/sync_expenses"));
        // The backend is new for each run, so its rows are this run's alone: 48 rows found means 2
        // missing.
        result.missingOnBackend = kItems - int(server.backend().rows(QStringLiteral("sync_expenses")).size());
    });
    result.stillDirty = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE is_dirty = 1")).toInt();
    // The local reference goes first, then the kept connections, then the folder override, so the
    // next run starts from a clean state.
    db.reset();
    bench::forgetConnections();
    AppPaths::setApplicationSupportFolderOverride({});
    return result;
}

// Overwritten by each iteration, so the table shows the last of the three runs.
RunResult g_queue;
RunResult g_bare;
RunResult g_local;

void BM_QueueBulkSave(benchmark::State& state) {
    for (auto _ : state) {
        g_queue = run(Mode::queueSave);
        // The library wants seconds: a save of 250 ms is passed as 0.25.
        state.SetIterationTime(g_queue.totalMs / 1000.0);
    }
    state.counters["peak_in_flight"] = g_queue.peakInFlight;
}
// Manual time keeps the costly setup in run out of the figure, and the fixed count stops the
// library from choosing its own number of iterations.
BENCHMARK(BM_QueueBulkSave)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareInsertAllWithPushes(benchmark::State& state) {
    for (auto _ : state) {
        g_bare = run(Mode::bareInsertWithPushes);
        state.SetIterationTime(g_bare.totalMs / 1000.0);
    }
    state.counters["peak_in_flight"] = g_bare.peakInFlight;
}
BENCHMARK(BM_BareInsertAllWithPushes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LocalInsertAllOnly(benchmark::State& state) {
    for (auto _ : state) {
        g_local = run(Mode::localInsertOnly);
        state.SetIterationTime(g_local.totalMs / 1000.0);
    }
}
BENCHMARK(BM_LocalInsertAllOnly)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d personal items, every REST request answered %d ms late (last run of each)\n", kItems, kDelayMs);
    std::printf("%-28s %9s %9s %8s %7s %8s\n", "run", "total-ms", "peak-fly", "upserts", "dirty", "missing");
    // Pointers to the globals, which hold results only after the benchmarks have run; one that was
    // filtered out shows zeros.
    const std::pair<const char*, const RunResult*> rows[] = {
        {"queue bulk save", &g_queue}, {"bare insertAll + pushes", &g_bare}, {"local insertAll only", &g_local}};
    for (const auto& [name, r] : rows)
        std::printf("%-28s %9.1f %9d %8d %7d %8d\n", name, r->totalMs, r->peakInFlight, r->upserts, r->stillDirty, r->missingOnBackend);
    // Both ratios have the queue on top: 300 ms against 250 ms gives 1.2, the queue's extra cost
    // over the bare insert.
    bench::ratios().add("queue bulk save / bare insertAll with pushes", g_queue.totalMs, g_bare.totalMs);
    bench::ratios().add("queue bulk save / local insertAll only", g_queue.totalMs, g_local.totalMs);
    bench::ratios().print();
    return 0;
}
