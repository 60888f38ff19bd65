// One capture of a story card (render at three pixels a point, PNG encode,
// folder upkeep, file write) against a bare render of the same widget into a
// 1080 × 1920 image and a PNG encode. Also prints the peak memory.
#include "await_blocking.h"
#include "bench_support.h"
#include "features/share_card/domain/share_card.h"
#include "features/share_card/presentation/widgets/share_card_capture_service.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace quillet;

namespace {

// The kernel keeps the highest resident size since the process began, so this value never falls
// and a later reading includes the peaks of all earlier work. Linux gives it in kilobytes.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before the QApplication is built, because its constructor picks the platform
    // plugin. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    QTemporaryDir folder;

    PeriodSummaryCardData data;
    data.periodLabel = QStringLiteral("3/1 ~ 3/31");
    data.expenseText = QStringLiteral("1,342,000원");
    data.incomeText = QStringLiteral("2,500,000원");
    data.netText = QStringLiteral("+1,158,000원");
    data.noSpendDays = 4;
    data.periodDays = 31;
    data.dailyAverageText = QStringLiteral("43,290원");
    // Text and fraction come from one number that falls by 4 a step: i = 2 gives "22%" and 0.22,
    // and the last category has 10%.
    for (int i = 0; i < 6; ++i)
        data.categories << ShareCardCategory{QStringLiteral("Category %1").arg(i), QStringLiteral("restaurant"),
                                             QStringLiteral("%1%").arg(30 - i * 4), (30 - i * 4) / 100.0};
    ShareCardView view(ShareCard::of(data), ShareCardRatio::story);
    view.show();
    // Delivers the events that showing the view posted, so they are not handled inside a timed
    // run.
    QCoreApplication::processEvents();

    ShareCardCaptureOperations operations;
    operations.temporaryFolder = [&folder] { return folder.path(); };
    ShareCardCaptureService service(operations);
    // Read once the view stands, so the later reading shows how far the captures push the peak
    // above the setup's.
    const long before = peakResidentKb();
    const double capture = bench::microsPerRun(20, [&] {
        // Waits for the whole capture before the run ends. A failed one is only reported, and its
        // time still counts.
        const Result<QString> path = bench::awaitBlocking(service.capturePng(&view, QStringLiteral("period_summary")));
        if (!path) std::fprintf(stderr, "capture failed: %s\n", qPrintable(path.message()));
    });
    // Taken before the bare loop: the peak cannot fall, so that loop's images would otherwise be
    // counted as the captures'.
    const long afterCapture = peakResidentKb();
    const double bare = bench::microsPerRun(20, [&] {
        QImage image(1080, 1920, QImage::Format_ARGB32_Premultiplied);
        // At ratio 3 the 1080 × 1920 pixels stand for 360 × 640 points, so the widget is drawn at
        // three pixels a point.
        image.setDevicePixelRatio(3.0);
        view.render(&image);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    });

    std::printf("capture of a story card            %10.1f us\n", capture);
    std::printf("bare render and PNG encode         %10.1f us\n", bare);
    // The last figure is four bytes a pixel: 1080 × 1920 × 4 / 1024 = 8100 kB.
    std::printf("peak memory: %ld kB before, %ld kB after the captures (one 1080 x 1920 image is %d kB)\n\n", before,
                afterCapture, 1080 * 1920 * 4 / 1024);
    bench::ratios().add("story card capture / bare render and encode", capture, bare);
    bench::ratios().print();
    return 0;
}
