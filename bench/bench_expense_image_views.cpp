// The image strip and the viewer on a 12-megapixel receipt photo (4000 ×
// 3000 camera JPEG): a tile's decode at 216 pixels wide beside a full
// decode in the same program, and the longest gap between 16 ms timer ticks
// while the viewer opens that photo, beside a plain viewer that decodes the
// whole photo on the window's thread (goal: under 50 ms).
#include "event_loop_gap.h"
#include "image_bench_support.h"

#include "features/expense_image/data/expense_image_decoder.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/state/provider_container.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;

namespace {

template <typename Condition>
void runUntil(Condition condition) {
    while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double averageMs(int runs, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) work();
    return timer.nsecsElapsed() / 1e6 / runs;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("receipt.jpg"));
    {
        QFile file(photo);
        file.open(QIODevice::WriteOnly);
        file.write(cameraJpeg(4000, 3000));
    }
    constexpr int kRuns = 5;

    // A tile's decode against the full picture.
    const double full = averageMs(kRuns, [&] {
        QImageReader reader(photo);
        reader.setAutoTransform(true);
        if (reader.read().isNull()) std::printf("full decode failed\n");
    });
    const double tile = averageMs(kRuns, [&] {
        if (ExpenseImageDecoder::decodeAtWidth(photo, 216).isNull()) std::printf("tile decode failed\n");
    });
    std::printf("4000x3000 JPEG: full decode %.1f ms | tile decode at 216 px %.1f ms | ratio %.3f\n", full, tile,
                full > 0 ? tile / full : 0.0);

    QWidget window;
    window.resize(1280, 800);
    window.show();
    ProviderContainer container;
    bench::EventLoopGap gap;

    // The plain way: the whole photo decoded on the window's thread, then shown.
    double plainGap = 0;
    double plainMs = 0;
    for (int i = 0; i < kRuns; ++i) {
        QLabel plain(&window);
        plain.setGeometry(window.rect());
        plain.show();
        bool shown = false;
        gap.start();
        QTimer::singleShot(50, [&] {
            plain.setPixmap(QPixmap::fromImage(QImage(photo)).scaled(plain.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            shown = true;
        });
        runUntil([&] { return shown; });
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() > 100; });
        gap.stop();
        plainGap = std::max(plainGap, gap.longestGapMs());
        plainMs += gap.elapsedMs() / kRuns;
    }

    // Ours: the viewer over that photo.
    double viewerGap = 0;
    double viewerMs = 0;
    for (int i = 0; i < kRuns; ++i) {
        ExpenseImageViewerItem item;
        item.kind = QStringLiteral("receipt");
        item.loadPath = [photo]() -> QCoro::Task<std::optional<QString>> { co_return photo; };
        gap.start();
        ExpenseImageViewerScreen* viewer = nullptr;
        QTimer::singleShot(50, [&] {
            viewer = ExpenseImageViewerScreen::open(
                &window, new ExpenseImageViewerScreen(container, {item}, 0, std::nullopt, QStringLiteral("detail_card")));
        });
        runUntil([&] { return viewer && viewer->pageAt(0)->hasImage(); });
        viewer->repaint();
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() > 100; });
        gap.stop();
        viewerGap = std::max(viewerGap, gap.longestGapMs());
        viewerMs += gap.elapsedMs() / kRuns;
        delete viewer;
    }
    std::printf("viewer opening the photo: longest event-loop gap %.1f ms (goal < 50), %.0f ms until shown | plain "
                "decode on the window's thread: longest gap %.1f ms | gap ratio %.2f\n",
                viewerGap, viewerMs, plainGap, plainGap > 0 ? viewerGap / plainGap : 0.0);
    return 0;
}
