/*
 * Draws a card with a heading, a donut and one tappable legend row per slice, and fades the rows
 * between a share form and a comparison form. derive turns the options into parallel lists in
 * which one index means the same slice throughout; the row texts, the geometry, the painting and
 * the hit test all read those lists. The chart never switches the compare mode itself: the switch
 * calls back to the host, and the change arrives through setOptions. The donut is cached as an
 * image, so the frames of a fade mostly repaint the rows.
 */
#include "features/stats/presentation/widgets/category_pie_chart.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/widgets/category_pie_compare_toggle_chip.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/row_painting.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace quillet {

namespace {

// Logical pixels. The side margin and the padding apply on both sides, so a widget 480 wide leaves
// 480 - 2 * (16 + 16) = 416 for the content.
constexpr int kPieCardSide = 16;
constexpr int kPiePadding = 16;
constexpr int kPieBottomPadding = 4;
constexpr int kPieShadowRoom = 10;
constexpr int kPieRowPadding = 14;
constexpr int kPieFadeMs = 200;

const QColor kPieRed = QColor::fromRgba(0xFFEF4444);
const QColor kPieGreen = QColor::fromRgba(0xFF22C55E);
const QColor kPieAmber = QColor::fromRgba(0xFFF59E0B);

QFont pieFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QString pieOtherLabel() { return tr3(QStringLiteral("그 외"), QStringLiteral("その他"), QStringLiteral("Other")); }

}  // namespace

CategoryPieChart::CategoryPieChart(std::shared_ptr<const CurrencyFormatter> formatter, Options options, QWidget* parent)
    : QWidget(parent), _formatter(std::move(formatter)), _options(std::move(options)) {
    setObjectName(QStringLiteral("category_pie_chart"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _fade = new QVariantAnimation(this);
    _fade->setDuration(kPieFadeMs);
    // Every tick stores the new progress and asks for a repaint; paintRow reads it to weigh the
    // two value columns.
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _compareProgress = value.toDouble();
        update();
    });
    derive();
    // The first showing starts at the end value, so a chart created in compare mode does not fade
    // in.
    _compareProgress = isShowingCompare() ? 1 : 0;
}

void CategoryPieChart::setOptions(Options options) {
    // Must be read before _options is replaced. The mode shown also depends on previous amounts
    // being there, so their arrival alone can start a fade.
    const bool wasCompare = isShowingCompare();
    _options = std::move(options);
    derive();
    const bool compare = isShowingCompare();
    if (compare != wasCompare) {
        _fade->stop();
        // Starting from the current progress lets a change in mid-fade turn round without a jump:
        // at 0.6 on the way to 1, it runs from 0.6 back to 0.
        _fade->setStartValue(_compareProgress);
        _fade->setEndValue(compare ? 1.0 : 0.0);
        _fade->start();
    }
    // The number of rows may have changed, and with it the height in sizeHint.
    updateGeometry();
    update();
}

// Positions past the eighth colour start over, so 9 gives the second one. The position must not be
// negative, as the remainder would then index before the array.
QColor CategoryPieChart::paletteColour(int position) {
    static const QRgb palette[] = {0xFF6366F1, 0xFF22C55E, 0xFFF59E0B, 0xFFEC4899,
                                   0xFF00B4B4, 0xFFF97316, 0xFF8B5CF6, 0xFF06B6D4};
    return QColor::fromRgba(palette[position % 8]);
}

// Rebuilds everything that depends on the options. Categories keep the order the host gave;
// nothing is sorted here. With six categories, four go to _top, two to _rest, and each list gets
// five entries, the last being the sum of the two. With four or fewer, _rest is empty and each row
// stands for one category. Other methods rely on this: the last index is the shared row exactly
// when _rest is not empty.
void CategoryPieChart::derive() {
    _top = _options.categories.mid(0, kOwnSlices);
    _rest = _options.categories.size() > kOwnSlices ? _options.categories.mid(kOwnSlices) : QList<CategorySpending>{};
    _labels.clear();
    _shares.clear();
    _colours.clear();
    _amounts.clear();
    for (int i = 0; i < _top.size(); ++i) {
        _labels << _top[i].categoryName;
        _shares << _top[i].percentage;
        _colours << paletteColour(i);
        _amounts << _top[i].amount;
    }
    if (!_rest.isEmpty()) {
        qint64 amount = 0;
        double share = 0;
        for (const CategorySpending& category : _rest) {
            amount += category.amount;
            share += category.percentage;
        }
        _labels << pieOtherLabel();
        _shares << share;
        _colours << kRestColour;
        _amounts << amount;
    }

    if (isCompareAvailable() && !_toggle) {
        // The callback reads _options when the switch is used, not when it is built, so it asks
        // for the opposite of the mode then in force.
        _toggle = new CategoryPieCompareToggleChip(_options.isCompareMode, [this] {
            if (_options.onCompareToggle) _options.onCompareToggle(!_options.isCompareMode);
        }, this);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        _toggle->show();
    } else if (!isCompareAvailable() && _toggle) {
        delete _toggle;
        // placeToggle, paintEvent and the next derive take a null pointer to mean that there is no
        // switch.
        _toggle = nullptr;
    }
    // Brings an existing switch in line with the mode the host has set.
    if (_toggle) _toggle->setValue(_options.isCompareMode);
    placeToggle();
}

bool CategoryPieChart::isCompareAvailable() const {
    return _options.previousAmounts && !_options.previousAmounts->isEmpty();
}

int CategoryPieChart::headingHeight() const {
    return std::max(24, QFontMetrics(pieFont(16, QFont::Bold)).height());
}

// The two text lines of the value column decide the height, but never less than the 20 of the
// chevron. Lines of 17 and 15 give 2 * 14 + 32 = 60; the smallest row is 48.
int CategoryPieChart::rowHeight() const {
    const int value = QFontMetrics(pieFont(14, QFont::Bold)).height() + QFontMetrics(pieFont(12, QFont::Normal)).height();
    return 2 * kPieRowPadding + std::max(20, value);
}

int CategoryPieChart::contentLeft() const { return kPieCardSide + kPiePadding; }

// Stops at 0 when the widget is narrower than its margins, so no rectangle gets a negative width.
int CategoryPieChart::contentWidth() const { return std::max(0, width() - 2 * (kPieCardSide + kPiePadding)); }

QColor CategoryPieChart::mutedText() const { return SchemeColors::of(this).onSurfaceVariant; }

QRect CategoryPieChart::donutRect() const {
    return {contentLeft(), kPiePadding + headingHeight(), contentWidth(), kDonutHeight};
}

// QRect::bottom() is the last pixel inside the rectangle, hence the + 1 to start right below the
// donut. Painting and hit testing share this method, so the tap areas match the rows drawn.
QRect CategoryPieChart::rowRect(int index) const {
    return {contentLeft(), donutRect().bottom() + 1 + index * rowHeight(), contentWidth(), rowHeight()};
}

// The vertical policy is Fixed, so a layout takes this height as it is. A heading of 24 and five
// rows of 60 give 16 + 24 + 280 + 300 + 4 + 10 = 634.
QSize CategoryPieChart::sizeHint() const {
    if (_options.categories.isEmpty()) return {0, 0};
    return {480, kPiePadding + headingHeight() + kDonutHeight + int(_labels.size()) * rowHeight() + kPieBottomPadding +
                     kPieShadowRoom};
}

QSize CategoryPieChart::minimumSizeHint() const {
    if (_options.categories.isEmpty()) return {0, 0};
    return {200, sizeHint().height()};
}

void CategoryPieChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeToggle();
}

// Sets the switch against the right edge of the content, centred on the heading. It runs from
// derive, when the switch may be new, and from resizeEvent, when the right edge moves.
void CategoryPieChart::placeToggle() {
    if (!_toggle) return;
    const QSize size = _toggle->sizeHint();
    _toggle->setGeometry(contentLeft() + contentWidth() - size.width(), kPiePadding + (headingHeight() - size.height()) / 2,
                         size.width(), size.height());
}

// Built anew for each paint from the current lists and theme colours, so that a theme change shows
// up when it is compared with the last one drawn.
CategoryPieDonutPainter CategoryPieChart::donutPainter() const {
    QColor line = mutedText();
    line.setAlphaF(0.4f);
    return CategoryPieDonutPainter(_shares, _colours, _labels, SchemeColors::of(this).onSurface, line);
}

// The shared row also tells how many categories it holds: three of them read "Other (3)" in
// English. An index past the end gives an empty string.
QString CategoryPieChart::rowLabel(int index) const {
    if (!_rest.isEmpty() && index == _labels.size() - 1) {
        const qsizetype count = _rest.size();
        return tr3(QStringLiteral("%1 %2개"), QStringLiteral("%1 %2件"), QStringLiteral("%1 (%2)"))
            .arg(_labels[index])
            .arg(count);
    }
    return _labels.value(index);
}

// Shares are fractions of one, so 0.1234 is shown as 12.3%.
QString CategoryPieChart::shareText(int index) const {
    return QString::number(_shares.value(index) * 100, 'f', 1) + QLatin1Char('%');
}

// A category without an entry for the previous month counts as 0, so its whole amount appears as
// an increase. The shared row adds up just the categories now in _rest; one that exists only in
// the previous month is counted nowhere. The index must not be negative.
qint64 CategoryPieChart::previousAmount(int index) const {
    if (!_options.previousAmounts) return 0;
    if (!_rest.isEmpty() && index == _labels.size() - 1) {
        qint64 sum = 0;
        for (const CategorySpending& category : _rest) sum += _options.previousAmounts->value(category.categoryId, 0);
        return sum;
    }
    return index < _top.size() ? _options.previousAmounts->value(_top[index].categoryId, 0) : 0;
}

// An increase gets its plus sign here: 12000 after 10000 gives 2000 with a plus in front. No
// change gives a dash.
QString CategoryPieChart::differenceText(int index) const {
    const qint64 difference = _amounts.value(index) - previousAmount(index);
    if (difference > 0) return QLatin1Char('+') + (_formatter ? _formatter->format(difference) : QString::number(difference));
    if (difference < 0) return _formatter ? _formatter->formatSigned(difference) : QString::number(difference);
    return QStringLiteral("-");
}

// The colour judges the change, not its sign: more spending is red and less is green, while more
// income is green and less is amber.
QColor CategoryPieChart::differenceColour(int index) const {
    const qint64 difference = _amounts.value(index) - previousAmount(index);
    if (difference > 0) return _options.isIncome ? kPieGreen : kPieRed;
    if (difference < 0) return _options.isIncome ? kPieAmber : kPieGreen;
    return mutedText();
}

void CategoryPieChart::paintEvent(QPaintEvent*) {
    if (_options.categories.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const SchemeColors& scheme = SchemeColors::of(this);

    // The card and its shadow.
    const QRectF card = QRectF(rect()).adjusted(kPieCardSide, 0, -kPieCardSide, -kPieShadowRoom);
    painter.setPen(Qt::NoPen);
    // Four faint layers, the widest first, overlap into a soft edge that is darkest next to the
    // card. The widest reaches 2 + 4 = 6 below the card, within the 10 kept free by
    // kPieShadowRoom.
    for (int step = 4; step >= 1; --step) {
        painter.setBrush(QColor(0, 0, 0, colours.isDark ? 10 : 6));
        painter.drawRoundedRect(card.translated(0, 2).adjusted(-step, -step + 1, step, step), 16 + step, 16 + step);
    }
    painter.setBrush(colours.surface);
    painter.drawRoundedRect(card, 16, 16);

    // The heading, beside the switch when there is one.
    const QString title = _options.title.value_or(
        tr3(QStringLiteral("카테고리별 지출"), QStringLiteral("カテゴリー別支出"), QStringLiteral("Spending by Category")));
    painter.setFont(pieFont(16, QFont::Bold));
    painter.setPen(scheme.onSurface);
    // Keeps the title 8 clear of the switch; without one the title may use the full width.
    const int toggleWidth = _toggle ? _toggle->width() + 8 : 0;
    row_painting::drawElided(painter, QRect(contentLeft(), kPiePadding, contentWidth() - toggleWidth, headingHeight()), title);

    // The donut is kept as an image and drawn again only when its painter asks.
    const QRect donut = donutRect();
    const CategoryPieDonutPainter painterNow = donutPainter();
    const qreal ratio = devicePixelRatioF();
    // The size check also catches a resize or a move to a screen with another pixel ratio. The
    // image is held in device pixels: 416 x 280 at ratio 2 is 832 x 560.
    if (!_lastDonut || painterNow.shouldRepaint(*_lastDonut) || _donutImage.size() != donut.size() * ratio) {
        _donutImage = QImage(donut.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        _donutImage.setDevicePixelRatio(ratio);
        // A new QImage has undefined pixels, and the card must show through around the ring.
        _donutImage.fill(Qt::transparent);
        QPainter image(&_donutImage);
        painterNow.paint(image, QSizeF(donut.size()));
        _lastDonut = painterNow;
        ++_donutPaints;
    }
    painter.drawImage(donut.topLeft(), _donutImage);

    for (int index = 0; index < _labels.size(); ++index) paintRow(painter, index);
}

void CategoryPieChart::paintRow(QPainter& painter, int index) {
    const QRect row = rowRect(index);
    const AppColors& colours = AppColors::of(this);
    // The last row has no divider, as nothing follows it.
    if (index < _labels.size() - 1) {
        painter.setPen(QPen(colours.dividerLight, 1));
        painter.drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    }
    const QRect inner = row.adjusted(0, kPieRowPadding, 0, -kPieRowPadding);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_colours.value(index));
    painter.drawRoundedRect(QRectF(inner.left(), inner.center().y() - 7.5, 16, 16), 4, 4);

    painter.setFont(IconFont::font(20));
    painter.setPen(mutedText());
    const QRect chevron(inner.right() - 20, inner.top(), 20, inner.height());
    painter.drawText(chevron, Qt::AlignCenter, IconFont::glyph(QStringLiteral("chevron_right")));

    // The value column takes what it needs; the label the rest.
    const QRect values(inner.left() + 28, inner.top(), chevron.left() - 4 - (inner.left() + 28), inner.height());
    const double progress = _compareProgress;
    // At progress 0.3 the share form is drawn at 0.7 and the comparison at 0.3; at either end just
    // one pass runs. Without previous amounts the comparison is left out even while a fade back is
    // running.
    if (progress < 1) paintValueColumn(painter, index, values, false, 1 - progress);
    if (progress > 0 && isCompareAvailable()) paintValueColumn(painter, index, values, true, progress);
}

// Draws one form of the row's values, aligned right, and measures the wider of its two lines as it
// goes. The label comes last because its room depends on that width: an area of 300 with a column
// of 90 leaves 300 - 90 - 12 = 198. The save and restore keep this opacity from reaching the next
// pass.
void CategoryPieChart::paintValueColumn(QPainter& painter, int index, const QRect& area, bool compare, double opacity) {
    painter.save();
    painter.setOpacity(opacity);
    const SchemeColors& scheme = SchemeColors::of(this);
    const QFont amountFont = pieFont(14, QFont::Bold);
    const QString amount = _formatter ? _formatter->format(_amounts.value(index)) : QString::number(_amounts.value(index));
    const int amountHeight = QFontMetrics(amountFont).height();
    const int top = area.top() + (area.height() - amountHeight - QFontMetrics(pieFont(12, QFont::Normal)).height()) / 2;
    int columnWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    painter.setFont(amountFont);
    painter.setPen(scheme.onSurface);
    painter.drawText(QRect(area.left(), top, area.width(), amountHeight), Qt::AlignRight | Qt::AlignVCenter, amount);
    const int secondTop = top + amountHeight;
    if (!compare) {
        const QFont small = pieFont(12, QFont::Normal);
        painter.setFont(small);
        painter.setPen(mutedText());
        const QString share = shareText(index);
        painter.drawText(QRect(area.left(), secondTop, area.width(), QFontMetrics(small).height()),
                         Qt::AlignRight | Qt::AlignVCenter, share);
        columnWidth = std::max(columnWidth, QFontMetrics(small).horizontalAdvance(share));
    } else {
        // Badge first, from the right: the difference on its colour at 10 %.
        const QFont badgeFont = pieFont(10, QFont::DemiBold);
        const QString difference = differenceText(index);
        const QColor colour = differenceColour(index);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(difference) + 8;
        const int badgeHeight = QFontMetrics(badgeFont).height() + 2;
        // area.right() is the last pixel inside, so the + 1 makes the badge end exactly there.
        const QRect badge(area.right() - badgeWidth + 1, secondTop + 1, badgeWidth, badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(row_painting::withAlpha(colour, 0.1));
        painter.drawRoundedRect(badge, 4, 4);
        painter.setFont(badgeFont);
        painter.setPen(colour);
        painter.drawText(badge, Qt::AlignCenter, difference);
        const QFont small = pieFont(11, QFont::Normal);
        const QString previous = tr3(QStringLiteral("전월"), QStringLiteral("前月"), QStringLiteral("Prev")) +
                                 QLatin1Char(' ') +
                                 (_formatter ? _formatter->format(previousAmount(index)) : QString::number(previousAmount(index)));
        painter.setFont(small);
        painter.setPen(mutedText());
        const int previousWidth = QFontMetrics(small).horizontalAdvance(previous);
        painter.drawText(QRect(badge.left() - 6 - previousWidth, secondTop, previousWidth, badgeHeight + 2),
                         Qt::AlignRight | Qt::AlignVCenter, previous);
        columnWidth = std::max(columnWidth, badgeWidth + 6 + previousWidth);
    }
    const QRect label(area.left(), area.top(), std::max(0, area.width() - columnWidth - 12), area.height());
    painter.setFont(pieFont(14, QFont::Medium));
    painter.setPen(scheme.onSurface);
    // The label stays put while the values cross-fade.
    painter.setOpacity(compare ? 0 : 1);
    // Below progress 1 the share pass draws the label at full strength and the comparison pass
    // leaves it out, as two overlapping copies would show. At 1 the share pass no longer runs, so
    // the comparison pass draws it.
    if (!compare || _compareProgress >= 1) {
        painter.setOpacity(1);
        row_painting::drawElided(painter, label, rowLabel(index));
    }
    painter.restore();
}

// Only legend rows react; a click on the donut or the heading does nothing. The shared row hands
// over the whole _rest list. For the other rows the index is valid in _top too, since _top fills
// the lists first.
void CategoryPieChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    for (int index = 0; index < _labels.size(); ++index) {
        if (!rowRect(index).contains(point)) continue;
        if (!_rest.isEmpty() && index == _labels.size() - 1) {
            if (_options.onOtherTap) _options.onOtherTap(_rest);
        } else if (_options.onCategoryTap) {
            _options.onCategoryTap(_top[index]);
        }
        return;
    }
}

}  // namespace quillet
