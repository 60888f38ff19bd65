// The receipt batch analysis. Part one writes the AI request for one 10 MB
// JPEG (read, Base64, JSON body) beside a bare Base64 of the same bytes,
// each in a child process so that its peak memory is its own. Part two runs
// the analysis of 10 such images against the development backend (on a
// thread of its own) and reports the longest stall of this thread's event
// loop, beside an idle loop measured the same way for as long.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "image_bench_support.h"

#include "base/json.h"
#include "core/currency/currency_config.h"
#include "features/batch/domain/batch_analysis_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "services/gemini_image_request.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace quillet;
using bench::awaitBlocking;

namespace {

constexpr qint64 kImageBytes = 10 * 1024 * 1024;

// A JPEG of about 10 MB: a camera-like photo with sensor noise, padded at
// the end as some phones pad theirs (the request never decodes it).
void writeTenMegabyteJpeg(const QString& path) {
    QByteArray jpeg = cameraJpeg(4000, 3000);
    QRandomGenerator noise(7);
    const qsizetype start = jpeg.size();
    jpeg.resize(kImageBytes);
    for (qsizetype i = start; i < jpeg.size(); ++i) jpeg[i] = char(noise.bounded(256));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(jpeg);
}

QByteArray requestWithoutImage() {
    Json body = Json::object();
    body["type"] = "payment_vision";
    body["text"] = "";
    body["image"] = "";
    body["mimeType"] = "image/jpeg";
    body["categories"] = Json::array({"식비", "카페", "교통", "쇼핑", "기타"});
    body["deviceId"] = "bench-device";
    body["timezoneOffset"] = 9;
    body["locale"] = "ko";
    return dumpJson(body);
}

void requestBuildBench(const QString& path) {
    const QByteArray withoutImage = requestWithoutImage();
    const Measured bare = inChild([&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray base64 = file.readAll().toBase64();
        if (base64.isEmpty()) std::printf("no bytes\n");
    });
    const Measured ours = inChild([&] {
        const GeminiImageRequest::Body body = GeminiImageRequest::build(path, withoutImage);
        if (body.json.isEmpty()) std::printf("no body\n");
    });
    std::printf("request for a 10 MB JPEG: bare read+base64 %.1f ms, peak %ld MB | request body %.1f ms, peak %ld MB\n", bare.ms,
                bare.peakKb / 1024, ours.ms, ours.peakKb / 1024);
    bench::ratios().add("request build time vs bare base64", ours.ms, bare.ms);
    bench::ratios().add("request build peak memory vs bare base64", double(ours.peakKb), double(bare.peakKb));
}

void analysisRunBench(const QString& folder, const QString& source, int images) {
    bench::BackendOnThread server;
    BackendClient client(server.config(), std::make_unique<MemoryTokenStore>());
    awaitBlocking(client.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123")));

    QList<BatchImageItem> items;
    for (int i = 0; i < images; ++i) {
        const QString path = folder + QStringLiteral("/receipt_%1.jpg").arg(i);
        QFile::copy(source, path);
        items.append(BatchImageItem{.id = QStringLiteral("item-%1").arg(i), .imagePath = path, .capturedAt = QDateTime::currentDateTime(),
                                    .status = BatchImageStatus::pending, .sourceType = PaymentSourceType::gallery});
    }
    GeminiServicePorts ports;
    ports.backend = &client;
    ports.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("bench-device"); };
    ports.categoryNames = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("식비"), QStringLiteral("기타")}; };
    ports.activePaymentMethods = []() -> QCoro::Task<QList<PaymentMethodEntity>> { co_return QList<PaymentMethodEntity>(); };
    BatchAnalysisService service(CurrencyConfig::fromCode(QStringLiteral("KRW")), nullptr, ports);

    int succeeded = 0;
    bool finished = false;
    auto run = service.analyzeImages(items, [&](const BatchAnalysisResult& result) { succeeded += result.success; }, {});
    QObject::connect(run.get(), &BatchAnalysisRun::finished, [&] { finished = true; });

    bench::EventLoopGap busy;
    busy.start();
    run->start();
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    busy.stop();
    const double runMs = busy.elapsedMs();

    bench::EventLoopGap idle;
    idle.start();
    QEventLoop loop;
    QTimer::singleShot(int(runMs), &loop, &QEventLoop::quit);
    loop.exec();
    idle.stop();

    std::printf("analysis of %d images of 10 MB: %d read in %.0f ms; longest loop stall %.1f ms | idle loop %.1f ms (goal < 50)\n",
                images, succeeded, runMs, busy.longestGapMs(), idle.longestGapMs());
    bench::ratios().add("longest stall of a 10-image run vs idle loop", busy.longestGapMs(), idle.longestGapMs());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir folder;
    const QString source = folder.path() + QStringLiteral("/source.jpg");
    // Written in a child, so that the parent's resident memory stays small
    // for the children that measure theirs.
    inChild([&] { writeTenMegabyteJpeg(source); });
    requestBuildBench(source);
    analysisRunBench(folder.path(), source, 10);
    bench::ratios().print();
    return 0;
}
