// Receipt image uploads. Part one re-encodes a 12-megapixel camera JPEG as
// an upload does (EXIF turn, 1600 px, quality 80) beside a bare
// QImageReader decode and QImageWriter encode of the same bytes; each runs
// in a child process so its peak memory is its own. Part two runs one upload
// pass of 20 receipts against the development backend (on a thread of its
// own) and reports the longest gap between the ticks of a 16 ms timer on
// this thread (above 50 ms a person sees the window stutter).
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "event_loop_gap.h"
#include "image_bench_support.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "data/expense_database.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/receipt_image_encoder.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/paths/app_paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using namespace quillet;
using bench::awaitBlocking;

namespace {

void reencodeBench() {
    const QByteArray photo = cameraJpeg(4000, 3000);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const Measured bare = inChild([&] {
        QByteArray bytes = photo;
        QBuffer input(&bytes);
        input.open(QIODevice::ReadOnly);
        const QImage image = QImageReader(&input).read();
        QByteArray out;
        QBuffer output(&out);
        output.open(QIODevice::WriteOnly);
        QImageWriter writer(&output, "jpeg");
        writer.setQuality(80);
        writer.write(image);
    });
    const Measured ours = inChild([&] { ReceiptImageEncoder::reencodeJpegStrippingExif({photo, 1600, 80}); });
    std::printf("12 MP JPEG (%lld KB): bare decode+encode %.0f ms, peak %ld MB | upload re-encode %.0f ms, peak %ld MB | time ratio %.2f\n",
                static_cast<long long>(photo.size() / 1024), bare.ms, bare.peakKb / 1024, ours.ms, ours.peakKb / 1024,
                bare.ms > 0 ? ours.ms / bare.ms : 0.0);
    std::printf("  (parent before fork: %ld MB resident)\n", before.ru_maxrss / 1024);
}

void uploadPassBench(int receipts, int width, int height) {
    QTemporaryDir folder;
    AppPaths::setApplicationSupportFolderOverride(folder.path());
    ExpenseImagePathHelper::init();
    std::shared_ptr<Database> db = awaitBlocking(ExpenseDatabase::instance().database());
    bench::BackendOnThread server;
    BackendClient client(server.config(), std::make_unique<MemoryTokenStore>());
    awaitBlocking(client.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123")));
    const QString userId = client.auth().currentUser()->id;

    const QByteArray photo = cameraJpeg(width, height);
    QDir().mkpath(*ExpenseImagePathHelper::receiptsFolder());
    for (int i = 0; i < receipts; ++i) {
        const QString cloudId = QStringLiteral("bench-%1").arg(i);
        QFile file(*ExpenseImagePathHelper::receiptsFolder() + QStringLiteral("/r%1.jpg").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(photo);
        file.close();
        db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, imagePath, cloud_id) VALUES ('S', 1, 'food', 0, ?, ?)"),
                    {QStringLiteral("r%1.jpg").arg(i), cloudId});
        server.onBackend([&] {
            server.backend().writeRow(QStringLiteral("sync_expenses"), Json{{"user_id", toStd(userId)}, {"cloud_id", toStd(cloudId)}});
        });
    }
    ExpenseImageSyncService images(
        {.client = &client, .database = [db] { return db; }, .pushSessionActive = [] { return true; }});

    bench::EventLoopGap gap;
    gap.start();
    awaitBlocking(images.kick());
    gap.stop();
    const double totalMs = gap.elapsedMs();
    const int stamped = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE image_uploaded_at IS NOT NULL")).toInt();
    std::printf("upload pass: %d receipts of %dx%d, %d uploaded in %.0f ms; longest gap between 16 ms ticks %.1f ms (goal < 50)\n",
                receipts, width, height, stamped, totalMs, gap.longestGapMs());
    db.reset();
    ExpenseDatabase::instance().reset();
    DatabaseHelper::instance().reset();
    DatabaseFactory::instance().forgetAll();
    AppPaths::setApplicationSupportFolderOverride({});
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // "--small": camera photos of 2000x1500 in the pass, to keep a run short.
    const bool small = app.arguments().contains(QStringLiteral("--small"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    reencodeBench();
    uploadPassBench(20, small ? 2000 : 4000, small ? 1500 : 3000);
    return 0;
}
