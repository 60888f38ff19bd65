// The full pull of a heavy account (100,000 expenses, 20,000 attachments)
// and an incremental pull of 10,000 changed expenses from the development
// backend: wall time, requests, peak memory and the longest stall of the
// event loop, each beside the bare cost of the same paged HTTP transfer plus
// a one-transaction SQLite insert of the same rows, measured here too.
//
// The backend runs on a thread of its own, so that the stall measured is the
// desktop's. A plain program (not Google Benchmark): one run of each step is
// what a user sees, and memory and stalls are not per-iteration figures.
#include "core/database/database.h"
#include "base/json.h"
#include "data/expense_database.h"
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
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <optional>

using namespace quillet;

namespace {

constexpr int kExpenses = 100000;
constexpr int kAttachments = 20000;
constexpr int kChanged = 10000;
const QString kDeviceId = QStringLiteral("bench-desktop");

template <typename T>
T runBlocking(QCoro::Task<T> task) {
    std::optional<T> result;
    bool done = false;
    [](QCoro::Task<T> inner, std::optional<T>& out, bool& finished) -> QCoro::Task<void> {
        out.emplace(co_await std::move(inner));
        finished = true;
    }(std::move(task), result, done);
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
    double wallMs = 0;
    int requests = 0;
    double peakMiB = 0;
    double longestStallMs = 0;
};

// Runs one step while a timer on this thread notes the longest gap between
// two of its 1 ms ticks.
Measure measure(BackendThread& server, const std::function<void()>& step) {
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    const int requestsBefore = server.requests();
    resetPeakMemory();
    clock.start();
    ticker.start();
    step();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    longest = std::max(longest, clock.nsecsElapsed() - lastTick);
    return {wall, server.requests() - requestsBefore, peakMemoryMiB(), double(longest) / 1e6};
}

void report(const char* name, const Measure& sync, const Measure& bare, int rows) {
    std::printf("%-22s rows=%-7d | sync: %8.0f ms %5d requests %7.1f MiB peak %6.1f ms stall | bare: %8.0f ms %5d requests %7.1f MiB peak %6.1f ms stall\n",
                name, rows, sync.wallMs, sync.requests, sync.peakMiB, sync.longestStallMs, bare.wallMs, bare.requests, bare.peakMiB,
                bare.longestStallMs);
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

// The bare cost: the same pages read through the same data source, then the
// rows' columns written in one transaction with one prepared statement.
int bareTransfer(SyncCloudDataSource& cloud, sqlite3* db, const QString& table, std::optional<qint64> since) {
    const std::vector<Json> rows = since ? runBlocking(cloud.getChangedRows(table, *since)) : runBlocking(cloud.getAllRows(table));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO bare (cloud_id, body, amount, updated_at) VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (const Json& row : rows) {
        const std::string cloudId = row.value("cloud_id", std::string());
        const std::string body = row.value("store", row.value("expense_cloud_id", std::string()));
        const std::string updated = row.value("updated_at", std::string());
        sqlite3_bind_text(insert, 1, cloudId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, body.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, row.value("amount", 0.0));
        sqlite3_bind_text(insert, 4, updated.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return int(rows.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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

    sqlite3* bare = nullptr;
    sqlite3_open(folder.filePath(QStringLiteral("bare.db")).toUtf8().constData(), &bare);
    sqlite3_exec(bare, "CREATE TABLE bare (cloud_id TEXT PRIMARY KEY, body TEXT, amount REAL, updated_at TEXT)", nullptr, nullptr, nullptr);

    int pulled = 0;
    const Measure full = measure(server, [&] {
        const Result<SyncResult> result = runBlocking(repository.pullAll());
        pulled = result.isSuccess() ? result.value().pulled : -1;
        if (result.isFailure() || result.value().hasErrors()) std::fprintf(stderr, "full pull: %s\n", qPrintable(SyncRepository::syncResultLabel(result)));
    });
    int bareRows = 0;
    const Measure fullBare = measure(server, [&] {
        bareRows = bareTransfer(cloud, bare, QStringLiteral("sync_expenses"), std::nullopt) +
                   bareTransfer(cloud, bare, QStringLiteral("sync_expense_attachments"), std::nullopt);
    });
    report("full pull", full, fullBare, pulled);
    if (bareRows != pulled) std::fprintf(stderr, "bare transfer read %d rows\n", bareRows);

    const qint64 since = repository.getSyncMeta().lastSyncVersion;
    server.run([&] { changeExpenses(server.backend(), userId); });
    const Measure incremental = measure(server, [&] {
        const Result<SyncResult> result = runBlocking(repository.pullIncremental(true));
        pulled = result.isSuccess() ? result.value().pulled : -1;
        if (result.isFailure() || result.value().hasErrors()) std::fprintf(stderr, "incremental: %s\n", qPrintable(SyncRepository::syncResultLabel(result)));
    });
    const Measure incrementalBare = measure(server, [&] { bareRows = bareTransfer(cloud, bare, QStringLiteral("sync_expenses"), since); });
    report("incremental pull", incremental, incrementalBare, pulled);

    sqlite3_close(bare);
    db.reset();
    ExpenseDatabase::instance().reset();
    return 0;
}
