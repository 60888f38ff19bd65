/*
 * Draws the ring of slices and the captions tied to it by leader lines. layout does all the
 * geometry from the shares, the labels and the size, without touching a painter, and paint draws
 * what it returns. Angles are in radians from the right, clockwise on screen because y grows
 * downwards; the first slice starts at the top. shouldRepaint lets the owner keep an earlier
 * drawing.
 */
#include "features/stats/presentation/widgets/category_pie_chart_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {

constexpr double kDonutLabelOffset = 4;   // from the ring to the leader line's start
constexpr double kDonutLeaderLength = 12; // from there to the elbow
constexpr double kDonutTickLength = 8;
constexpr double kDonutTextGap = 2;

QFont donutLabelFont() {
    QFont font(QStringLiteral("Pretendard"));
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    return font;
}

// Takes a fraction, so 0.25 becomes 25.0. Values that are not finite get fixed words here instead
// of the spelling of QString::number.
QString donutPercentText(double share) {
    const double percent = share * 100;
    if (std::isnan(percent)) return QStringLiteral("NaN");
    if (std::isinf(percent)) return percent > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::number(percent, 'f', 1);
}

// Qt angles: counter-clockwise in 1/16 degree.
int donutQtAngle(double radians) { return int(std::lround(-radians * 180.0 / std::numbers::pi * 16.0)); }

}  // namespace

CategoryPieDonutPainter::CategoryPieDonutPainter(QList<double> shares, QList<QColor> colours, QStringList labels,
                                                 QColor textColour, QColor lineColour)
    : _shares(std::move(shares)), _colours(std::move(colours)), _labels(std::move(labels)),
      _textColour(std::move(textColour)), _lineColour(std::move(lineColour)) {}

QString CategoryPieDonutPainter::labelText(const QString& label, double share) {
    return label + QLatin1Char('(') + donutPercentText(share) + QStringLiteral("%)");
}

CategoryPieDonutPainter::Layout CategoryPieDonutPainter::layout(const QSizeF& size) const {
    Layout result;
    double total = 0;
    for (double share : _shares) total += share;
    // Written as a negation so that a NaN total, for which every comparison is false, also ends
    // here. An empty layout tells paint to draw nothing.
    if (!(total > 0) || _shares.isEmpty() || _colours.isEmpty()) return result;
    const double centreY = size.height() / 2;

    // Every label counts for the widest, also the ones too small to show.
    const QFontMetricsF metrics(donutLabelFont());
    // Guards against lists of different lengths: a share without a label still gets its slice.
    const qsizetype labelCount = std::min(_labels.size(), _shares.size());
    for (qsizetype i = 0; i < labelCount; ++i)
        result.widestLabel = std::max(result.widestLabel, metrics.horizontalAdvance(labelText(_labels[i], _shares[i])));
    // The ring shrinks until the widest caption fits beside it, but not below kMinRadius. At 416 x
    // 280 with a widest caption of 70, the width allows 208 - (70 + 4 + 12 + 8 + 6) = 108 and the
    // height 140 - 20 = 120, so 108 wins.
    result.outerRadius =
        std::max(kMinRadius, std::min(size.width() / 2 - (result.widestLabel + kDonutLabelOffset + kDonutLeaderLength +
                                                            kDonutTickLength + 6),
                                      size.height() / 2 - 20));

    constexpr double pi = std::numbers::pi;
    double start = -pi / 2;
    for (qsizetype i = 0; i < _shares.size(); ++i) {
        const bool last = i == _shares.size() - 1;
        // Shares are divided by their total, so they need not add up to 1. The last slice runs to
        // 3π/2, one full turn after the start, so rounding leaves no gap. Shares of 0.5, 0.25 and
        // 0.25 give π, π/2 and, from π on, the remaining π/2.
        const double sweep = last ? 3 * pi / 2 - start : _shares[i] / total * 2 * pi;
        result.startAngles << start;
        result.sweeps << sweep;
        start += sweep;
    }

    const double labelRadius = result.outerRadius + kDonutLabelOffset + kDonutLeaderLength;
    for (qsizetype i = 0; i < labelCount; ++i) {
        // A slice under 2 % of the total keeps its arc but gets no caption; at exactly 2 % it
        // still has one.
        if (_shares[i] / total < 0.02) continue;
        CategoryPieLabelInfo info;
        info.midAngle = result.startAngles[i] + result.sweeps[i] / 2;
        info.text = labelText(_labels[i], _shares[i]);
        info.rightSide = std::cos(info.midAngle) >= 0;
        info.naturalY = info.adjustedY = centreY + std::sin(info.midAngle) * labelRadius;
        result.labels << info;
    }
    // Per side, top to bottom, a label closer than 18 to the one above moves down.
    for (const bool right : {true, false}) {
        // The pointers lead into result.labels, so nothing may be added to that list while they
        // are in use.
        QList<CategoryPieLabelInfo*> side;
        for (CategoryPieLabelInfo& info : result.labels)
            if (info.rightSide == right) side << &info;
        // The order must be settled before the spacing, which looks just at the neighbour above.
        // Captions at equal heights stay in slice order.
        std::stable_sort(side.begin(), side.end(),
                         [](const CategoryPieLabelInfo* a, const CategoryPieLabelInfo* b) { return a->naturalY < b->naturalY; });
        // Each caption is measured against the moved position of the one above, so a shift carries
        // on down: heights of 50, 55 and 60 become 50, 68 and 86.
        for (qsizetype i = 1; i < side.size(); ++i)
            if (side[i]->adjustedY - side[i - 1]->adjustedY < kLabelGap) side[i]->adjustedY = side[i - 1]->adjustedY + kLabelGap;
    }
    return result;
}

void CategoryPieDonutPainter::paint(QPainter& painter, const QSizeF& size) const {
    const Layout shape = layout(size);
    if (shape.sweeps.isEmpty()) return;
    const QPointF centre(size.width() / 2, size.height() / 2);
    // A pen paints half its width on either side of the path, so the path lies half a stroke
    // inside the outer radius.
    const double ringRadius = shape.outerRadius - kStrokeWidth / 2;
    const QRectF ring(centre.x() - ringRadius, centre.y() - ringRadius, 2 * ringRadius, 2 * ringRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < shape.sweeps.size(); ++i) {
        // Colours repeat when there are more slices than colours; the list is not empty here, as
        // layout would have returned no sweeps.
        QPen pen(_colours[i % _colours.size()], kStrokeWidth);
        // Flat ends stop exactly at the slice's angle, where other caps would run over into the
        // neighbours.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Qt counts the other way round, so the sign flips: the start of -π/2 becomes 90 * 16 =
        // 1440, the top, and a quarter sweep becomes -1440, clockwise.
        painter.drawArc(ring, donutQtAngle(shape.startAngles[i]), donutQtAngle(shape.sweeps[i]));
    }

    const QFont font = donutLabelFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    QColor text = _textColour;
    // Scales the colour's own alpha, so a translucent text colour stays translucent.
    text.setAlphaF(0.85f * _textColour.alphaF());
    const double labelRadius = shape.outerRadius + kDonutLabelOffset + kDonutLeaderLength;
    for (const CategoryPieLabelInfo& info : shape.labels) {
        const double cosine = std::cos(info.midAngle);
        const QPointF from(centre.x() + cosine * (shape.outerRadius + kDonutLabelOffset),
                           centre.y() + std::sin(info.midAngle) * (shape.outerRadius + kDonutLabelOffset));
        // x comes from the slice's angle but y from the adjusted height, so the line bends towards
        // a caption that was moved.
        const QPointF elbow(centre.x() + cosine * labelRadius, info.adjustedY);
        const QPointF tickEnd(elbow.x() + (info.rightSide ? kDonutTickLength : -kDonutTickLength), elbow.y());
        painter.setPen(QPen(_lineColour, 1));
        painter.drawLine(from, elbow);
        painter.drawLine(elbow, tickEnd);
        const double width = metrics.horizontalAdvance(info.text);
        // Captions on the left end at the gap instead of starting there, hence the subtracted
        // width.
        const double left = info.rightSide ? tickEnd.x() + kDonutTextGap : tickEnd.x() - kDonutTextGap - width;
        painter.setPen(text);
        painter.drawText(QRectF(left, info.adjustedY - metrics.height() / 2, width + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, info.text);
    }
    painter.restore();
}

bool CategoryPieDonutPainter::shouldRepaint(const CategoryPieDonutPainter& previous) const {
    // Equal lengths are settled first because the loops below index both painters' lists together.
    if (_shares.size() != previous._shares.size() || _colours.size() != previous._colours.size() ||
        _labels.size() != previous._labels.size())
        return true;
    if (_textColour != previous._textColour || _lineColour != previous._lineColour) return true;
    for (qsizetype i = 0; i < _shares.size(); ++i)
        if (_shares[i] != previous._shares[i]) return true;
    for (qsizetype i = 0; i < _colours.size(); ++i)
        if (_colours[i] != previous._colours[i]) return true;
    return false;
}

}  // namespace quillet
