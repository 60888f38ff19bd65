// The share image of a receipt photo: a 4000 × 3000 camera JPEG rendered to
// its 2048 × 1536 PNG with the expense band, beside a bare QImageReader
// decode at that size in the same program. Each runs in a child process so
// its peak memory is its own.
#include "image_bench_support.h"
#include "features/expense_image/domain/expense_image_share_renderer.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>

using namespace quillet;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray photo = cameraJpeg(4000, 3000);
    ExpenseShareOverlayInfo info;
    info.amountText = QStringLiteral("45,000원");
    info.storeText = QStringLiteral("스타벅스 강남점");
    info.dateTimeText = QStringLiteral("2025.04.10 (목) 09:30");
    info.memoText = QStringLiteral("팀 회의 커피");
    info.brandLabel = QStringLiteral("Quillet");
    constexpr int kRuns = 3;
    Measured bare;
    Measured ours;
    for (int i = 0; i < kRuns; ++i) {
        const Measured b = inChild([&] {
            QByteArray bytes = photo;
            QBuffer input(&bytes);
            input.open(QIODevice::ReadOnly);
            QImageReader reader(&input);
            reader.setScaledSize(QSize(2048, 1536));
            const QImage image = reader.read();
            if (image.isNull()) std::printf("bare decode failed\n");
        });
        const Measured o = inChild([&] {
            const auto result = ExpenseImageShareRenderer::render(photo, info);
            if (result.isFailure()) std::printf("render failed: %s\n", qPrintable(result.message()));
        });
        bare.ms += b.ms / kRuns;
        ours.ms += o.ms / kRuns;
        bare.peakKb = std::max(bare.peakKb, b.peakKb);
        ours.peakKb = std::max(ours.peakKb, o.peakKb);
    }
    std::printf("4000x3000 JPEG (%lld KB) -> 2048x1536 PNG: bare scaled decode %.0f ms, peak %ld MB | share render "
                "%.0f ms, peak %ld MB | time ratio %.2f, memory ratio %.2f\n",
                static_cast<long long>(photo.size() / 1024), bare.ms, bare.peakKb / 1024, ours.ms, ours.peakKb / 1024,
                bare.ms > 0 ? ours.ms / bare.ms : 0.0, bare.peakKb > 0 ? double(ours.peakKb) / bare.peakKb : 0.0);
    return 0;
}
