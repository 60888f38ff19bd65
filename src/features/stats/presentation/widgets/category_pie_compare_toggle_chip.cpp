/*
 * Paints a short label with a small switch beside it and reports left clicks to its owner through
 * a callback. A release inside the widget goes through toggle(), and the switch moves when
 * setValue() brings a different value. sizeHint() and paintEvent() measure the label with the same
 * font, so the fixed-size widget has room for the whole text.
 */
#include "features/stats/presentation/widgets/category_pie_compare_toggle_chip.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace quillet {

namespace {

constexpr int kCompareSwitchWidth = 40;
constexpr int kCompareSwitchHeight = 24;

QFont compareChipFont() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

CategoryPieCompareToggleChip::CategoryPieCompareToggleChip(bool value, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("category_pie_compare_toggle"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString CategoryPieCompareToggleChip::text() const {
    return tr3(QStringLiteral("전월비교"), QStringLiteral("前月比較"), QStringLiteral("Compare"));
}

void CategoryPieCompareToggleChip::setValue(bool value) {
    if (_value == value) return;
    _value = value;
    update();
}

// Leaves _value as it is: until the owner answers with setValue(), the switch keeps showing the
// old state.
void CategoryPieCompareToggleChip::toggle() {
    if (_onChanged) _onChanged();
}

// The text, a gap of 4 and the switch box: a text 50 wide gives 94 x 24. paintEvent() places the
// track by the same 4, so change both together.
QSize CategoryPieCompareToggleChip::sizeHint() const {
    return {QFontMetrics(compareChipFont()).horizontalAdvance(text()) + 4 + kCompareSwitchWidth, kCompareSwitchHeight};
}

void CategoryPieCompareToggleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(compareChipFont());
    painter.setPen(SchemeColors::of(this).onSurfaceVariant);
    const int textWidth = QFontMetrics(compareChipFont()).horizontalAdvance(text());
    painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The switch, scaled down into its 40 x 24 box.
    const QRectF track(textWidth + 4 + 2, (height() - 18) / 2.0, kCompareSwitchWidth - 4, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_value ? AppColors::primary : SchemeColors::of(this).outlineVariant);
    painter.drawRoundedRect(track, 9, 9);
    painter.setBrush(Qt::white);
    const double knob = 14;
    // The knob keeps 2 from the track's end: on a track 36 wide it starts at 2 when off and at 36
    // - 2 - 14 = 20 when on.
    const double x = _value ? track.right() - 2 - knob : track.left() + 2;
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

void CategoryPieCompareToggleChip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

}  // namespace quillet
