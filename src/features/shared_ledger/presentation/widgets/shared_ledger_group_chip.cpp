/*
 * Paints a pill-shaped chip by hand and animates its selection. setSelected() drives one number,
 * `_fill`, from 0 to 1 or back, and paintEvent() blends the background, outline and text colours
 * from it. The size is computed from the same padding, icon and gap constants that the painting
 * uses, so the two must change together.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_chip.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace quillet {

namespace {

constexpr int kGroupChipMaxWidth = 140;
constexpr int kGroupChipHeight = 32;
constexpr int kGroupChipPadding = 12;
constexpr int kGroupChipIcon = 14;
constexpr int kGroupChipGap = 6;

QFont groupChipFont(const QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(13);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return font;
}

// Mixes each channel linearly, alpha included: t = 0 gives `from`, 1 gives `to`, and 0.5 the
// midpoint.
QColor blended(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace

SharedLedgerGroupChip::SharedLedgerGroupChip(Kind kind, QString label, QWidget* parent)
    : QAbstractButton(parent), _kind(kind), _fade(new QVariantAnimation(this)) {
    setText(std::move(label));
    setToolTip(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    _fade->setDuration(160);
    _fade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _fill = value.toReal();
        update();
    });
}

void SharedLedgerGroupChip::setSelected(bool selected) {
    // The add chip ignores selection, so its `_fill` stays 0 and it keeps the plain colours.
    if (_kind == Kind::add || selected == _selected) return;
    _selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    _fade->stop();
    // A hidden chip jumps straight to its end state, so a chip selected before it is first shown
    // appears already filled.
    if (!isVisible()) {
        _fill = selected ? 1 : 0;
        update();
        return;
    }
    // Starting from the current `_fill` lets a change made in mid-fade turn back smoothly instead
    // of jumping.
    _fade->setStartValue(_fill);
    _fade->setEndValue(selected ? 1.0 : 0.0);
    _fade->start();
}

QSize SharedLedgerGroupChip::sizeHint() const {
    // Measured in bold whether selected or not, so the chip keeps its width when the selection
    // changes. The fixed parts add up to 24 + 14 + 6 + 1 = 45: a 60 px name gives 105, and a name
    // wider than 95 is held at 140.
    const QFontMetrics metrics(groupChipFont(this, true));
    const int width = kGroupChipPadding * 2 + kGroupChipIcon + kGroupChipGap + metrics.horizontalAdvance(text()) + 1;
    return {qMin(width, kGroupChipMaxWidth), kGroupChipHeight};
}

void SharedLedgerGroupChip::paintEvent(QPaintEvent*) {
    const AppColors& colours = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    const QColor fill = blended(colours.surfaceMuted, AppColors::primary, _fill);
    const QColor outline = hasFocus() ? AppColors::primary : blended(colours.border, AppColors::primary, _fill);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(_kind == Kind::add ? QColor(Qt::transparent) : fill);
    painter.drawRoundedRect(box, radius, radius);
    const QColor plainText = _kind == Kind::add ? colours.textSecondary : colours.textPrimary;
    const QColor ink = blended(plainText, Qt::white, _fill);
    int x = kGroupChipPadding;
    painter.setPen(ink);
    painter.setFont(IconFont::font(kGroupChipIcon));
    painter.drawText(QRect(x, (height() - kGroupChipIcon) / 2, kGroupChipIcon, kGroupChipIcon), Qt::AlignCenter,
                     IconFont::glyph(_kind == Kind::add ? QStringLiteral("add") : QStringLiteral("book")));
    x += kGroupChipIcon + kGroupChipGap;
    // The weight follows `_selected` at once, while the colours follow the fade.
    const QFont font = groupChipFont(this, _selected);
    painter.setFont(font);
    // In a chip 140 wide the text starts at 12 + 14 + 6 = 32 and has 140 - 32 - 12 = 96 px; a
    // longer name is cut with an ellipsis.
    const QRect label(x, 0, width() - x - kGroupChipPadding, height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(text(), Qt::ElideRight, label.width()));
}

}  // namespace quillet
