// A burst of single-row writes handed to the push service with the push
// session on, against the development backend. The backend runs on a thread
// of its own, as the hosted one runs on another machine, so that the
// event-loop stalls measured here are the application's own.
//
// Reported per run: requests the backend received, the most pushes in flight
// at once, the time until every push has ended, the longest gap between the
// ticks of a 16 ms timer (a frame; above 50 ms a person sees the window
// stutter), and what the run left behind: rows still dirty, rows missing on
// the backend. "--load N" runs it beside N processes spinning on the CPU.
#include "busy_load.h"
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"
#include "dev_backend.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/paths/app_paths.h"
#include "product_features.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

using namespace quillet;
using bench::awaitBlocking;

namespace {

constexpr int kWrites = 1000;
constexpr int kFrameMs = 16;
const QString kDeviceId = QStringLiteral("bench-desktop");

// A fresh local database file in its own application-support folder.
struct LocalDatabase {
    QTemporaryDir folder;
    std::shared_ptr<Database> db;
    LocalDatabase() {
        AppPaths::setApplicationSupportFolderOverride(folder.path());
        forget();
        db = awaitBlocking(ExpenseDatabase::instance().database());
    }
    ~LocalDatabase() {
        db.reset();
        forget();
        AppPaths::setApplicationSupportFolderOverride({});
    }
    static void forget() {
        ExpenseDatabase::instance().reset();
        DatabaseHelper::instance().reset();
        DatabaseFactory::instance().forgetAll();
    }
};

// The product logs a line per push; the bench keeps the cost of making the
// line but not a terminal's, and counts the warnings.
int g_warnings = 0;
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtDebugMsg && type != QtInfoMsg) ++g_warnings;
}

struct RunResult {
    const char* mode = "";
    int requests = 0;
    int sessionChecks = 0;
    int upserts = 0;
    int failedRequests = 0;
    int peakInFlight = 0;
    int peakOnTheWire = 0;  // pushes between their session check and the end of their write
    double settleMs = 0;
    double handOverMs = 0;  // spent inside pushRow: what a store's write pays for the push
    double longestStallMs = 0;
    double longestStallAfterWritesMs = 0;  // once the last row was handed over: the pushes' own cost
    int stillDirty = 0;
    int missingOnBackend = 0;
    int warnings = 0;
};
std::vector<RunResult> g_results;

// One run: kWrites expenses written and handed over as a store does it
// (insert with is_dirty = 1, then pushRow without waiting). A pace of 0
// writes them all in one turn of the event loop; otherwise one every `paceMs`.
RunResult runWrites(int paceMs) {
    bench::BackendOnThread server;
    LocalDatabase local;
    BackendClient client(server.config(10000), std::make_unique<MemoryTokenStore>());
    awaitBlocking(client.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123")));
    const QString userId = client.auth().currentUser()->id;
    server.onBackend([&] {
        server.backend().writeRow(QStringLiteral("desktop_sessions"),
                                  Json{{"user_id", toStd(userId)}, {"device_id", toStd(kDeviceId)}, {"is_active", true},
                                       {"expires_at", toStd(SyncCloudDataSource::nowUtcText(1800))}});
        server.backend().requestLog().clear();
    });

    SyncPushService service(SyncPushService::Dependencies{
        .client = &client, .deviceId = [] { return kDeviceId; }, .database = [&local] { return local.db; }});
    service.setSessionActive(true, userId);
    RowPushTarget& pushTarget = service;

    const QtMessageHandler previousHandler = qInstallMessageHandler(quietMessages);
    g_warnings = 0;

    RunResult result;
    result.mode = paceMs == 0 ? "burst" : "paced";
    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    qint64 longestGapNs = 0;
    qint64 longestGapAfterWritesNs = 0;
    qint64 writesEndedNs = std::numeric_limits<qint64>::max();
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGapNs = std::max(longestGapNs, now - lastTickNs);
        if (lastTickNs >= writesEndedNs) longestGapAfterWritesNs = std::max(longestGapAfterWritesNs, now - lastTickNs);
        lastTickNs = now;
        result.peakInFlight = std::max(result.peakInFlight, service.inFlightCount());
        result.peakOnTheWire = std::max(result.peakOnTheWire, service.pushesOnTheWire());
    });

    int written = 0;
    qint64 handOverNs = 0;
    auto writeOne = [&] {
        const QString stamp = Instant::fromDateTime(QDateTime::currentDateTime()).toIso8601();
        Row row{{"store", QStringLiteral("Store %1").arg(written)}, {"amount", 1000.0 + written}, {"categoryId", "food"},
                {"date", qint64(1709251200000) + written * qint64(60000)}, {"created_at", stamp}, {"updated_at", stamp},
                {"is_dirty", 1}};
        const qint64 id = local.db->insert(QStringLiteral("expenses"), row);
        row.set(QStringLiteral("id"), id);
        const qint64 handOverStart = clock.nsecsElapsed();
        pushTarget.pushRow(QStringLiteral("expenses"), row);
        handOverNs += clock.nsecsElapsed() - handOverStart;
        ++written;
        if (written == kWrites) writesEndedNs = clock.nsecsElapsed();
        result.peakInFlight = std::max(result.peakInFlight, service.inFlightCount());
        result.peakOnTheWire = std::max(result.peakOnTheWire, service.pushesOnTheWire());
    };

    clock.start();
    frame.start(kFrameMs);
    QTimer pacer;
    if (paceMs == 0) {
        while (written < kWrites) writeOne();
    } else {
        pacer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pacer, &QTimer::timeout, [&] {
            if (written < kWrites) writeOne();
            if (written == kWrites) pacer.stop();
        });
        pacer.start(paceMs);
    }
    // Waits in the event loop as the window does (the frame timer wakes it at
    // least every 16 ms): a spinning wait made the window's thread a busy
    // one, taken off its core behind the load.
    while (written < kWrites || service.inFlightCount() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.settleMs = clock.nsecsElapsed() / 1e6;
    // The gap up to the end of the run counts too.
    longestGapNs = std::max(longestGapNs, clock.nsecsElapsed() - lastTickNs);
    frame.stop();
    result.longestStallMs = longestGapNs / 1e6;
    result.handOverMs = handOverNs / 1e6;
    result.longestStallAfterWritesMs = longestGapAfterWritesNs / 1e6;

    // Background validations started by the pushes end before the count.
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qInstallMessageHandler(previousHandler);
    result.warnings = g_warnings;

    server.onBackend([&] {
        const auto& log = server.backend().requestLog();
        result.requests = int(log.entries().size());
        result.sessionChecks = log.count("GET", QStringLiteral("/rest/v1/desktop_sessions"));
        result.upserts = log.count("POST", QStringLiteral("/rest/v1/sync_expenses"));
        for (const auto& entry : log.entries()) {
            if (entry.status < 200 || entry.status > 299) ++result.failedRequests;
        }
        result.missingOnBackend = kWrites - int(server.backend().rows(QStringLiteral("sync_expenses")).size());
    });
    result.stillDirty = local.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE is_dirty = 1")).toInt();
    return result;
}

void BM_PushRapidWrites(benchmark::State& state) {
    RunResult result;
    for (auto _ : state) {
        result = runWrites(int(state.range(0)));
        state.SetIterationTime(result.settleMs / 1000.0);
    }
    state.counters["requests"] = result.requests;
    state.counters["peak_in_flight"] = result.peakInFlight;
    state.counters["peak_on_wire"] = result.peakOnTheWire;
    state.counters["stall_ms"] = result.longestStallMs;
    state.counters["dirty_left"] = result.stillDirty;
    g_results.push_back(result);
}
BENCHMARK(BM_PushRapidWrites)->Arg(0)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printTable() {
    std::printf("\n%d single-row expense writes, push session on (pace: burst = one event-loop turn, paced = one per 2 ms)\n",
                kWrites);
    std::printf("%-6s %8s %8s %8s %7s %9s %8s %10s %8s %9s %9s %7s %8s %6s\n", "mode", "requests", "checks", "upserts", "failed",
                "peak-fly", "on-wire", "settle-ms", "hand-ms", "stall-ms", "after-ms", "dirty", "missing", "warns");
    for (const RunResult& r : g_results) {
        std::printf("%-6s %8d %8d %8d %7d %9d %8d %10.0f %8.1f %9.1f %9.1f %7d %8d %6d%s\n", r.mode, r.requests, r.sessionChecks, r.upserts,
                    r.failedRequests, r.peakInFlight, r.peakOnTheWire, r.settleMs, r.handOverMs, r.longestStallMs, r.longestStallAfterWritesMs, r.stillDirty, r.missingOnBackend,
                    r.warnings, r.longestStallAfterWritesMs > 50 ? "  <- stall above 50 ms" : "");
    }
    // A burst's own writes run in one turn on purpose; what follows them is the pushes'.
    std::printf("goal: longest stall of the pushes <= 50 ms (burst: after-ms, paced: stall-ms)\n");
}

}  // namespace

int main(int argc, char** argv) {
    const bench::BusyLoad load(bench::BusyLoad::countFrom(argc, argv));
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    return 0;
}
