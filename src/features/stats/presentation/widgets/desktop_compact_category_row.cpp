/*
 * Draws one category line: a painted dot, the name, the amount and a trailing place that holds
 * either the share or a badge with the difference from the month before. Both trailing forms lie
 * in a stacked layout, whose current widget is the sole record of which one shows. setTexts
 * changes the words and leaves the badge alone, while setComparison fills the badge and picks the
 * form, with a fade when it changes. Mouse and keyboard lead to the same callback, and a row
 * without one takes neither.
 */
#include "features/stats/presentation/widgets/desktop_compact_category_row.h"

#include "core/currency/currency_formatter.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace quillet {

namespace {

// Used for both the painted circle and the left margin, so the two change together.
constexpr int kCompactRowDot = 10;
const QColor kCompactRowRose = QColor::fromRgba(0xFFEF4444);
const QColor kCompactRowFell = QColor::fromRgba(0xFF22C55E);
const QColor kCompactRowEqual = QColor::fromRgba(0xFF9CA3AF);

// Wrapping is turned off to keep the row one line high.
QLabel* compactRowLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    QLabel* label = plainLabel(text, QString(), parent, pixelSize, weight);
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    return label;
}

}  // namespace

DesktopCompactCategoryRow::DesktopCompactCategoryRow(const Look& look, const QString& name, const QString& amountText,
                                                     const QString& shareText, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _look(look), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("compact_category_row"));
    // Only a row that can be tapped gets the hand cursor and a place in the tab order. Tab focus
    // alone means that a click does not leave the focus outline behind.
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    auto* line = new QHBoxLayout(this);
    // The dot is painted, not laid out, so the margin keeps room for it: 10 for the dot and 8 for
    // the gap make 18.
    line->setContentsMargins(kCompactRowDot + 8, 4, 0, 4);
    line->setSpacing(8);
    _name = compactRowLabel(name, 12, QFont::Normal, look.primaryText, this);
    _name->setObjectName(QStringLiteral("compact_category_name"));
    // An ignored width hint lets a long name take just the space left over instead of widening the
    // row.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(_name, 1);
    _amount = compactRowLabel(amountText, 12, QFont::DemiBold, look.primaryText, this);
    _amount->setObjectName(QStringLiteral("compact_category_amount"));
    line->addWidget(_amount);

    _trailing = new QWidget(this);
    // The first widget added becomes the current one, so a new row starts with its share.
    auto* forms = new QStackedLayout(_trailing);
    _share = compactRowLabel(shareText, 11, QFont::Normal, look.secondaryText, _trailing);
    _share->setObjectName(QStringLiteral("compact_category_share"));
    // The label keeps one width for "5.0%" and "100.0%" alike.
    _share->setFixedWidth(38);
    _share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _badge = compactRowLabel(QString(), 10, QFont::DemiBold, kCompactRowEqual, _trailing);
    _badge->setObjectName(QStringLiteral("compact_category_badge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    forms->addWidget(_share);
    forms->addWidget(_badge);
    line->addWidget(_trailing, 0, Qt::AlignVCenter);

    _fade = new QGraphicsOpacityEffect(_trailing);
    _fade->setOpacity(1.0);
    _trailing->setGraphicsEffect(_fade);
    // Runs from 0 to 1, so the form just chosen fades in; the former one is already hidden by
    // then.
    _change = new QVariantAnimation(this);
    _change->setDuration(kChangeMs);
    _change->setStartValue(0.0);
    _change->setEndValue(1.0);
    connect(_change, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { _fade->setOpacity(value.toReal()); });
}

// A comparison without a formatter counts as none and shows the share. 12000 now against 9000
// before gives a plus sign and 3000 in the rising colour; the reverse passes -3000 to
// formatSigned, which writes its own sign; equal amounts give "-".
void DesktopCompactCategoryRow::setComparison(std::optional<DesktopCategoryComparison> comparison) {
    auto* forms = static_cast<QStackedLayout*>(_trailing->layout());
    // Read before the layout is switched, as the form is not recorded anywhere else.
    const bool wasBadge = showsBadge();
    const bool badge = comparison && comparison->formatter;
    if (badge) {
        const qint64 difference = comparison->currentAmount - comparison->previousAmount;
        QColor colour = kCompactRowEqual;
        QString text = QStringLiteral("-");
        if (difference > 0) {
            colour = kCompactRowRose;
            text = QStringLiteral("+") + comparison->formatter->format(difference);
        } else if (difference < 0) {
            colour = kCompactRowFell;
            text = comparison->formatter->formatSigned(difference);
        }
        _badge->setText(text);
        _badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 4px;")
                                  .arg(cssColour(colour), cssColour(row_painting::withAlpha(colour, 0.1))));
    }
    forms->setCurrentWidget(badge ? static_cast<QWidget*>(_badge) : _share);
    // New figures within the same form replace the old ones without a fade.
    if (badge != wasBadge) _change->start();
}

// Labels whose text is unchanged are not set again. The pairs hold pointers to the texts, so the
// strings are not copied.
void DesktopCompactCategoryRow::setTexts(const QString& name, const QString& amountText, const QString& shareText) {
    for (auto [label, text] : {std::pair{_name, &name}, std::pair{_amount, &amountText}, std::pair{_share, &shareText}})
        if (label->text() != *text) label->setText(*text);
}

bool DesktopCompactCategoryRow::showsBadge() const {
    return static_cast<QStackedLayout*>(_trailing->layout())->currentWidget() == _badge;
}

void DesktopCompactCategoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.dot);
    // Centres the dot on the height: a row 30 high puts its top at 10.
    painter.drawEllipse(QRectF(0, (height() - kCompactRowDot) / 2.0, kCompactRowDot, kCompactRowDot));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(row_painting::withAlpha(AppColors::primary, 0.6), 1));
        // The half-pixel inset keeps the one-pixel outline wholly inside the widget, where it is
        // not cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// A release outside the row does not count, so a press can be called off by dragging away. The
// method returns right after the callback and touches no member, as the callback may lead to
// another page.
void DesktopCompactCategoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Accepts both the main and the keypad Enter key as well as Space. Other keys go on to QWidget,
// which leaves them for the parent.
void DesktopCompactCategoryRow::keyPressEvent(QKeyEvent* event) {
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
