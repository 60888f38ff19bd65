// The full pull of a heavy account (100,000 expenses, 20,000 attachments)
// and an incremental pull of 10,000 changed expenses from the development
// backend: the client's CPU time on its own thread, the backend's apart,
// wall time, requests, peak memory and the longest stall of the event loop,
// each beside a bare that reads the same pages through the same data source
// and writes them into the client's own schema in one transaction with one
// prepared statement. "--small" divides the data by ten. The ratios of client
// CPU are printed on the last lines: the window's thread alone, and every
// thread of the client (the writes that moved to the database worker and the
// reply parses on the pool count there). "--load N" runs it beside N
// processes spinning on the CPU; "--gaps" tells what the window's thread did
// in the pulls' long gaps (window_gap_breakdown.h).
//
// The backend runs on a thread of its own, so that the stall measured is the
// desktop's. A plain program (not Google Benchmark): one run of each step is
// what a user sees, and memory and stalls are not per-iteration figures.
#include "busy_load.h"
#include "window_gap_breakdown.h"
#include "platform/clock/local_time_zone_file.h"
#include "core/database/database.h"
#include "base/json.h"
#include "data/expense_database.h"
#include "data/schema_migration.h"
#include "dev_backend.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/domain/sync_result.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/paths/app_paths.h"
#include "product_features.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

using namespace quillet;

namespace {

int kExpenses = 100000;
int kAttachments = 20000;
int kChanged = 10000;

double cpuMsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
double threadCpuMs() { return cpuMsOf(CLOCK_THREAD_CPUTIME_ID); }
// Every thread of this process: the window's, the reply parses on the pool,
// the database worker's, and the backend's (taken off apart).
double processCpuMs() { return cpuMsOf(CLOCK_PROCESS_CPUTIME_ID); }
const QString kDeviceId = QStringLiteral("bench-desktop");

template <typename T>
T runBlocking(QCoro::Task<T> task) {
    std::optional<T> result;
    bool done = false;
    QEventLoop loop;
    [](QCoro::Task<T> inner, std::optional<T>& out, bool& finished, QEventLoop& waiting) -> QCoro::Task<void> {
        out.emplace(co_await std::move(inner));
        finished = true;
        waiting.quit();
    }(std::move(task), result, done, loop);
    // Blocks in the event loop instead of spinning, so the CPU time measured is work.
    if (!done) loop.exec();
    return std::move(*result);
}

// The development backend on its own thread; every call into it runs there.
class BackendThread {
public:
    BackendThread() {
        _thread.start();
        _anchor.moveToThread(&_thread);
        run([this] {
            _backend = new devbackend::DevBackend();
            devbackend::registerProductFeatures(*_backend);
            _backend->listen(0);
        });
    }
    ~BackendThread() {
        run([this] { delete _backend; });
        _thread.quit();
        _thread.wait();
    }
    void run(const std::function<void()>& action) { QMetaObject::invokeMethod(&_anchor, action, Qt::BlockingQueuedConnection); }
    devbackend::DevBackend& backend() { return *_backend; }
    double cpuMs() {
        double ms = 0;
        run([&] { ms = threadCpuMs(); });
        return ms;
    }
    int requests() {
        int n = 0;
        run([&] { n = int(_backend->requestLog().entries().size()); });
        return n;
    }

private:
    QThread _thread;
    QObject _anchor;
    devbackend::DevBackend* _backend = nullptr;
};

// Peak resident memory since the last reset, in MiB (Linux).
void resetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}
double peakMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

struct Measure {
    double clientCpuMs = 0;     // the window's thread
    double allClientCpuMs = 0;  // every thread but the backend's
    double backendCpuMs = 0;
    double wallMs = 0;
    int requests = 0;
    double peakMiB = 0;
    double longestStallMs = 0;
};

// Runs one step while a timer on this thread notes the longest gap between
// two of its 1 ms ticks.
Measure measure(BackendThread& server, bench::WindowGapBreakdown& gaps, const std::function<void()>& step) {
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        gaps.tick();
    });
    const int requestsBefore = server.requests();
    const double backendBefore = server.cpuMs();
    resetPeakMemory();
    const double clientBefore = threadCpuMs();
    const double processBefore = processCpuMs();
    clock.start();
    gaps.start();
    ticker.start();
    step();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    const double client = threadCpuMs() - clientBefore;
    const double process = processCpuMs() - processBefore;
    ticker.stop();
    longest = std::max(longest, clock.nsecsElapsed() - lastTick);
    const double backend = server.cpuMs() - backendBefore;
    return {client, process - backend, backend, wall, server.requests() - requestsBefore, peakMemoryMiB(), double(longest) / 1e6};
}

void report(const char* name, const Measure& sync, const Measure& bare, int rows) {
    std::printf("%-18s rows=%-7d | sync: window %7.0f ms cpu, all client %7.0f ms cpu, backend %7.0f ms cpu, %7.0f ms wall, %5d requests, %7.1f MiB peak, %5.1f ms stall"
                " | bare: window %7.0f ms cpu, all client %7.0f ms cpu, backend %7.0f ms cpu, %7.0f ms wall, %5d requests, %7.1f MiB peak, %5.1f ms stall\n",
                name, rows, sync.clientCpuMs, sync.allClientCpuMs, sync.backendCpuMs, sync.wallMs, sync.requests, sync.peakMiB, sync.longestStallMs,
                bare.clientCpuMs, bare.allClientCpuMs, bare.backendCpuMs, bare.wallMs, bare.requests, bare.peakMiB, bare.longestStallMs);
}

QString utc(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs); }

void seed(devbackend::DevBackend& backend, const QString& userId) {
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 400LL * 86400000;
    for (int i = 0; i < kExpenses; ++i) {
        const QString at = utc(base + i * 60000LL);
        backend.writeRow(QStringLiteral("sync_expenses"),
                         Json{{"user_id", toStd(userId)}, {"cloud_id", toStd(QStringLiteral("exp-%1").arg(i))}, {"store", "Mart"},
                              {"amount", 1000.0 + i % 50000}, {"category_id", "food"}, {"date", base + i * 60000LL},
                              {"source_device", "mobile"}, {"created_at", toStd(at)}, {"updated_at", toStd(at)}, {"deleted_at", nullptr}});
    }
    for (int i = 0; i < kAttachments; ++i) {
        const QString at = utc(base + i * 60000LL);
        backend.writeRow(QStringLiteral("sync_expense_attachments"),
                         Json{{"user_id", toStd(userId)}, {"cloud_id", toStd(QStringLiteral("att-%1").arg(i))},
                              {"expense_cloud_id", toStd(QStringLiteral("exp-%1").arg(i * 5))}, {"type", "memo"},
                              {"source_device", "mobile"}, {"created_at", toStd(at)}, {"updated_at", toStd(at)}, {"deleted_at", nullptr}});
    }
}

void changeExpenses(devbackend::DevBackend& backend, const QString& userId) {
    const QString at = utc(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < kChanged; ++i) {
        const int index = i * (kExpenses / kChanged);
        backend.writeRow(QStringLiteral("sync_expenses"),
                         Json{{"user_id", toStd(userId)}, {"cloud_id", toStd(QStringLiteral("exp-%1").arg(index))}, {"store", "Changed"},
                              {"amount", 2000.0}, {"category_id", "food"}, {"date", 1709251200000}, {"source_device", "mobile"},
                              {"created_at", toStd(at)}, {"updated_at", toStd(at)}, {"deleted_at", nullptr}});
    }
}

// The bare cost: the same pages read through the same data source, then
// written into the client's own tables in one transaction with one prepared
// statement per table, each value bound by its type.
int bareTransfer(SyncCloudDataSource& cloud, sqlite3* db, const QString& table, std::optional<qint64> since) {
    const std::vector<Json> rows = since ? runBlocking(cloud.getChangedRows(table, *since)) : runBlocking(cloud.getAllRows(table));
    const bool expenses = table == QStringLiteral("sync_expenses");
    // Local column name, cloud key.
    const std::vector<std::pair<const char*, const char*>> columns =
        expenses ? std::vector<std::pair<const char*, const char*>>{{"cloud_id", "cloud_id"}, {"store", "store"}, {"amount", "amount"},
                                                                    {"categoryId", "category_id"}, {"date", "date"},
                                                                    {"source_device", "source_device"}, {"created_at", "created_at"},
                                                                    {"updated_at", "updated_at"}, {"deleted_at", "deleted_at"}}
                 : std::vector<std::pair<const char*, const char*>>{{"cloud_id", "cloud_id"}, {"expense_cloud_id", "expense_cloud_id"},
                                                                    {"type", "type"}, {"source_device", "source_device"},
                                                                    {"created_at", "created_at"}, {"updated_at", "updated_at"},
                                                                    {"deleted_at", "deleted_at"}};
    std::string names;
    std::string marks;
    for (const auto& [local, cloudKey] : columns) {
        names += std::string(names.empty() ? "" : ", ") + local;
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = std::string("INSERT OR REPLACE INTO ") + (expenses ? "expenses" : "expense_attachments") + " (" + names +
                            ") VALUES (" + marks + ")";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(db));
    for (const Json& row : rows) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const Json& value = row.value(columns[i].second, Json());
            const int index = int(i) + 1;
            if (value.is_number_integer()) sqlite3_bind_int64(insert, index, value.get<qint64>());
            else if (value.is_number()) sqlite3_bind_double(insert, index, value.get<double>());
            else if (value.is_string()) {
                const std::string& text = value.get_ref<const std::string&>();
                sqlite3_bind_text(insert, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
            } else sqlite3_bind_null(insert, index);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return int(rows.size());
}

void printRatios(const char* name, const Measure& sync, const Measure& bare) {
    std::printf("ratio %-18s window-thread cpu %5.2fx   all client threads cpu %5.2fx   longest stall %5.1f ms (goal <= 50 ms: %s)\n", name,
                sync.clientCpuMs / bare.clientCpuMs, sync.allClientCpuMs / bare.allClientCpuMs, sync.longestStallMs,
                sync.longestStallMs <= 50 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
    const bench::BusyLoad load(bench::BusyLoad::countFrom(argc, argv));
    pinLocalTimeZoneFile();  // as the application does at start
    bench::WindowGapBreakdown gaps(std::find(argv + 1, argv + argc, std::string_view("--gaps")) != argv + argc);
    bench::TimedApplication app(argc, argv, gaps);
    if (QCoreApplication::arguments().contains(QStringLiteral("--small"))) {
        kExpenses /= 10;
        kAttachments /= 10;
        kChanged /= 10;
    }
    QTemporaryDir folder;
    AppPaths::setApplicationSupportFolderOverride(folder.path());

    BackendThread server;
    BackendConfig config;
    config.baseUrl = QUrl(server.backend().baseUrl());
    config.publishableKey = server.backend().publishableKey();
    BackendClient client(config, std::make_unique<MemoryTokenStore>());
    runBlocking([](BackendClient& c) -> QCoro::Task<bool> {
        co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
        co_return true;
    }(client));
    const QString userId = client.auth().currentUser()->id;

    std::fprintf(stderr, "seeding %d expenses and %d attachments...\n", kExpenses, kAttachments);
    server.run([&] { seed(server.backend(), userId); });

    std::shared_ptr<Database> db = runBlocking(ExpenseDatabase::instance().database());
    SyncRepository repository(SyncRepository::Dependencies{&client, [] { return kDeviceId; }, [db] { return db; }, nullptr});
    SyncCloudDataSource cloud(client, [] { return kDeviceId; });

    // The bare side writes into a file of the client's own schema.
    sqlite3* bare = nullptr;
    {
        const QString barePath = folder.filePath(QStringLiteral("bare.db"));
        auto schema = Database::open(barePath);
        ExpenseDatabase::createDatabase(*schema, 0);
        SchemaMigration::run(*schema);
        schema.reset();
        sqlite3_open(barePath.toUtf8().constData(), &bare);
        sqlite3_exec(bare, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }

    if (gaps.enabled()) {
        // The reference: the same window idle for 20 s beside the same load.
        // Its gaps are what the machine gives a thread that does nothing.
        const Measure idle = measure(server, gaps, [] {
            QEventLoop idling;
            QTimer::singleShot(20000, &idling, &QEventLoop::quit);
            idling.exec();
        });
        gaps.print("idle window");
        std::printf("idle window 20 s: longest stall %.1f ms\n", idle.longestStallMs);
    }
    int pulled = 0;
    const Measure full = measure(server, gaps, [&] {
        const Result<SyncResult> result = runBlocking(repository.pullAll());
        pulled = result.isSuccess() ? result.value().pulled : -1;
        if (result.isFailure() || result.value().hasErrors()) std::fprintf(stderr, "full pull: %s\n", qPrintable(SyncRepository::syncResultLabel(result)));
    });
    gaps.print("full pull");
    int bareRows = 0;
    const Measure fullBare = measure(server, gaps, [&] {
        bareRows = bareTransfer(cloud, bare, QStringLiteral("sync_expenses"), std::nullopt) +
                   bareTransfer(cloud, bare, QStringLiteral("sync_expense_attachments"), std::nullopt);
    });
    report("full pull", full, fullBare, pulled);
    if (bareRows != pulled) std::fprintf(stderr, "bare transfer read %d rows\n", bareRows);

    const qint64 since = repository.getSyncMeta().lastSyncVersion;
    server.run([&] { changeExpenses(server.backend(), userId); });
    const Measure incremental = measure(server, gaps, [&] {
        const Result<SyncResult> result = runBlocking(repository.pullIncremental(true));
        pulled = result.isSuccess() ? result.value().pulled : -1;
        if (result.isFailure() || result.value().hasErrors()) std::fprintf(stderr, "incremental: %s\n", qPrintable(SyncRepository::syncResultLabel(result)));
    });
    gaps.print("incremental pull");
    const Measure incrementalBare = measure(server, gaps, [&] { bareRows = bareTransfer(cloud, bare, QStringLiteral("sync_expenses"), since); });
    report("incremental pull", incremental, incrementalBare, pulled);
    printRatios("full pull", full, fullBare);
    printRatios("incremental pull", incremental, incrementalBare);

    sqlite3_close(bare);
    db.reset();
    ExpenseDatabase::instance().reset();
    return 0;
}
