/*
 * Paints a ring of sections sized by value and animates it from one list of values to another.
 * Setting new sections stores the target and the starting list and puts a progress number at 0;
 * the animation only moves that number to 1 and asks for repaints. Painting works out the blended
 * sections afresh from both lists each time, so no half-way list is stored. A progress of 1 means
 * the ring is at rest, and the starting list is then not read.
 */
#include "features/stats/presentation/desktop/desktop_category_donut_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace quillet {

namespace {

constexpr qreal kAnalysisDonutHole = 50;
constexpr qreal kAnalysisDonutRadius = 100;  // the section's thickness, from the hole outwards
constexpr qreal kAnalysisDonutGap = 2;

QColor blendedColour(const QColor& from, const QColor& to, qreal t) {
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

}  // namespace

DesktopCategoryDonutChart::DesktopCategoryDonutChart(QList<DesktopCategoryDonutSection> sections,
                                                     QList<DesktopCategoryDonutSection> shownBefore, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("category_analysis_donut"));
    setFixedHeight(260);
    setMinimumWidth(260);
    setSections(std::move(sections), std::move(shownBefore));
}

void DesktopCategoryDonutChart::setSections(QList<DesktopCategoryDonutSection> sections,
                                            QList<DesktopCategoryDonutSection> shownBefore) {
    _sections = std::move(sections);
    _before = std::move(shownBefore);
    update();
    if (_before.isEmpty()) {
        // Stopping part way does not emit finished, so the end state has to be set by hand here.
        if (_change) _change->stop();
        _progress = 1.0;
        return;
    }
    _progress = 0.0;
    // Made on the first change and reused after that, so the two handlers are connected once.
    if (!_change) {
        _change = new QVariantAnimation(this);
        _change->setStartValue(0.0);
        _change->setEndValue(1.0);
        _change->setDuration(kChangeMs);
        _change->setEasingCurve(QEasingCurve::Linear);
        connect(_change, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            _progress = value.toReal();
            update();
        });
        connect(_change, &QVariantAnimation::finished, this, [this] {
            _progress = 1.0;
            _before.clear();
            update();
        });
    }
    // Starting a running animation does nothing; the stop makes a change that arrives during
    // another begin again from 0.
    _change->stop();
    _change->start();
}

bool DesktopCategoryDonutChart::changing() const { return _progress < 1.0; }

QList<DesktopCategoryDonutSection> DesktopCategoryDonutChart::drawnSections() const {
    if (!changing()) return _sections;
    QList<DesktopCategoryDonutSection> drawn;
    drawn.reserve(_sections.size());
    for (int i = 0; i < _sections.size(); ++i) {
        const DesktopCategoryDonutSection& to = _sections[i];
        // Sections pair up by index, so the order of both lists matters. A value going from 40 to
        // 100 is drawn as 55 at progress 0.25. Earlier sections past the new count vanish at once,
        // and titles are the new ones from the first frame.
        const DesktopCategoryDonutSection& from = i < _before.size() ? _before[i] : to;
        drawn.append({from.value + (to.value - from.value) * _progress, blendedColour(from.colour, to.colour, _progress), to.title});
    }
    return drawn;
}

void DesktopCategoryDonutChart::paintEvent(QPaintEvent*) {
    const QList<DesktopCategoryDonutSection> sections = drawnSections();
    double total = 0;
    // The total comes from the blended values, so the sections fill the whole ring during a change
    // too. With nothing to share out, the return below also avoids a division by zero.
    for (const DesktopCategoryDonutSection& section : sections) total += section.value;
    if (total <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The ring shrinks to fit the box; a 260 box holds the hole and most of the sections.
    const qreal outer = std::min<qreal>(kAnalysisDonutHole + kAnalysisDonutRadius, std::min(width(), height()) / 2.0 - 1);
    // At the height of 260 the outer radius is 129 and the hole keeps its 50; a smaller ring would
    // get a hole of half its radius.
    const qreal inner = std::min(kAnalysisDonutHole, outer / 2);
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, outer * 2, outer * 2);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, inner * 2, inner * 2);
    // Turns the gap from pixels into an angle at the middle of the ring: 2 / 89.5 radians is about
    // 1.28 degrees. A lone section gets no gap and closes the ring.
    const qreal gapDegrees = sections.size() > 1 ? kAnalysisDonutGap / ((outer + inner) / 2) * 180.0 / std::numbers::pi : 0.0;
    qreal start = 90.0;  // twelve o'clock, clockwise
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Bold);
    painter.setFont(titleFont);
    for (const DesktopCategoryDonutSection& section : sections) {
        const qreal sweep = section.value / total * 360.0;
        // A section narrower than the gap would get a negative angle and be drawn backwards, so it
        // stops at 0.
        const qreal drawn = std::max<qreal>(0.0, sweep - gapDegrees);
        const qreal from = start - gapDegrees / 2;
        QPainterPath path;
        path.arcMoveTo(outerBox, from);
        // Qt counts angles anticlockwise, so the outer arc runs clockwise with a negative sweep
        // and the inner arc returns with a positive one.
        path.arcTo(outerBox, from, -drawn);
        path.arcTo(innerBox, from - drawn, drawn);
        path.closeSubpath();
        painter.fillPath(path, section.colour);
        if (!section.title.isEmpty()) {
            const qreal middle = (from - drawn / 2) * std::numbers::pi / 180.0;
            const qreal at = (outer + inner) / 2;
            // The sine is subtracted because y grows downwards on screen.
            const QPointF point(centre.x() + at * std::cos(middle), centre.y() - at * std::sin(middle));
            painter.setPen(Qt::white);
            painter.drawText(QRectF(point.x() - 30, point.y() - 10, 60, 20), Qt::AlignCenter, section.title);
        }
        // Steps by the full sweep, not the drawn one, which keeps half a gap on each side of every
        // border.
        start -= sweep;
    }
}

}  // namespace quillet
