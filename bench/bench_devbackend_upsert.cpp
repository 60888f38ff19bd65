// One upsert of 200 expense rows (half new, half replacing stored ones) into
// a development backend whose table already holds 100,000 rows of the same
// user, beside the same upsert into a backend whose table holds only those
// 200 rows: the backend finds rows through its key index, so the two should
// cost the same and the ratio stay near 1. Each backend runs on a thread of
// its own and is reached over HTTP, as the desktop reaches it. "--small"
// divides the stored rows by ten.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace quillet;

namespace {

int kStoredRows = 100000;
constexpr int kSentRows = 200;
constexpr int kRounds = 7;

QString utc(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs); }

Json expense(const QString& userId, int index, const char* store) {
    const qint64 at = 1765000000000LL + index * 60000LL;
    return Json{{"user_id", toStd(userId)}, {"cloud_id", toStd(QStringLiteral("exp-%1").arg(index))}, {"store", store},
                {"amount", 1000.0 + index % 5000}, {"category_id", "food"}, {"date", at},
                {"source_device", "desktop"}, {"created_at", toStd(utc(at))}, {"updated_at", toStd(utc(at))}};
}

// A backend with `stored` rows of one signed-in user, and that user's client.
struct SeededBackend {
    bench::BackendOnThread server;
    std::unique_ptr<BackendClient> client;
    QString userId;

    explicit SeededBackend(int stored) {
        client = std::make_unique<BackendClient>(server.config(), std::make_unique<MemoryTokenStore>());
        bench::awaitBlocking([](BackendClient& c) -> QCoro::Task<void> {
            co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
        }(*client));
        userId = client->auth().currentUser()->id;
        server.onBackend([&] {
            for (int i = 0; i < stored; ++i) server.backend().writeRow(QStringLiteral("sync_expenses"), expense(userId, i, "Mart"));
        });
    }

    // Rows [first, first + kSentRows): the lower half replaces stored rows
    // when `first` is inside the table, the upper half is new.
    double upsertMs(int first) {
        std::vector<Json> rows;
        for (int i = first; i < first + kSentRows; ++i) rows.push_back(expense(userId, i, "Changed"));
        return bench::timeMs([&] {
            bench::awaitBlocking([](BackendClient& c, std::vector<Json> sent) -> QCoro::Task<void> {
                co_await c.from(QStringLiteral("sync_expenses")).upsert(std::move(sent)).execute();
            }(*client, std::move(rows)));
        });
    }
};

// The median of rounds that each send rows past the previous round's, so
// every round replaces some rows and adds others.
double medianUpsertMs(SeededBackend& backend, int storedRows) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) times.push_back(backend.upsertMs(storedRows - kSentRows / 2 + round * kSentRows));
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--small") == 0) kStoredRows /= 10;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    std::fprintf(stderr, "seeding %d rows...\n", kStoredRows);
    SeededBackend large(kStoredRows);
    SeededBackend bare(kSentRows);
    medianUpsertMs(bare, kSentRows);  // warms the connection and the code paths
    const double largeMs = medianUpsertMs(large, kStoredRows);
    const double bareMs = medianUpsertMs(bare, kSentRows);

    std::printf("upsert of %d rows into a table of %d rows: %8.2f ms (median of %d)\n", kSentRows, kStoredRows, largeMs, kRounds);
    std::printf("upsert of %d rows into a table of %d rows: %8.2f ms (median of %d)\n", kSentRows, kSentRows, bareMs, kRounds);
    bench::ratios().add("upsert 200 rows: table of " + std::to_string(kStoredRows) + " vs of 200", largeMs, bareMs);
    bench::ratios().print();
    return 0;
}
