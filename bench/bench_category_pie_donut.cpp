// The category pie chart's donut with five slices and its leader-line
// labels, beside drawing the same five arcs and five texts plainly into the
// same image in this program. Goal: at most 2x.
#include "bench_support.h"
#include "features/stats/presentation/widgets/category_pie_chart_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace quillet;
using bench::microsPerRun;

// Both timed bodies fill the same image and open their own painter on it, so clearing and painter
// set-up weigh equally on each side of the ratio.
int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable must be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QList<double> shares{0.4, 0.25, 0.15, 0.12, 0.08};
    const QList<QColor> colours{QColor(0x6366F1), QColor(0x22C55E), QColor(0xF59E0B), QColor(0xEC4899), QColor(0x9CA3AF)};
    const QStringList labels{"Food", "Transport", "Shopping", "Cafe", "Other"};
    const CategoryPieDonutPainter donut(shares, colours, labels, QColor(0x191C1C), QColor(0x3F4948));
    QImage canvas(448, 280, QImage::Format_ARGB32_Premultiplied);

    const double ours = microsPerRun(200, [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        donut.paint(painter, canvas.size());
    });
    const double bare = microsPerRun(200, [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 90
        // * 16 starts at twelve.
        int start = 90 * 16;
        for (int i = 0; i < 5; ++i) {
            QPen pen(colours[i], 28);
            // The default square cap would run half the pen width, 14 pixels, past each end and
            // over the neighbouring slices.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            // A negative span goes clockwise: the 0.4 share gives -2304, which is 144 degrees.
            const int span = -int(shares[i] * 360 * 16);
            painter.drawArc(QRectF(124, 40, 200, 200), start, span);
            start += span;
            // Text takes the pen's colour, so the slice's pen is replaced before the label.
            painter.setPen(Qt::black);
            painter.drawText(QPointF(340, 40 + i * 40), labels[i]);
        }
    });
    std::printf("donut with labels %8.1f us   plain arcs and texts %8.1f us\n", ours, bare);
    bench::ratios().add("donut with five slices / plain arcs and texts", ours, bare);
    bench::ratios().print();
    std::printf("goal: at most 2.00x\n");
    return 0;
}
