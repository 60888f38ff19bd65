/*
 * Builds one income row by hand: an icon, the name, a slot and the amount sit in a layout, and
 * paintEvent draws the share bar in the strip left free beneath them. The slot stacks the share
 * label and the difference badge, and its current page is the record of which form shows. The
 * constructor and setFigures both end in setPreviousAmount, which fills the badge, picks the page
 * and starts the fade when the form changes. The amount and formatter therefore have to be in
 * place before it runs.
 */
#include "features/stats/presentation/widgets/desktop_income_category_row.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kIncomeRowTeal = QColor::fromRgba(0xFF00B4B4);
const QColor kIncomeRowTrackLight = QColor::fromRgba(0xFFF8FAFC);
const QColor kIncomeRowTrackDark = QColor::fromRgba(0xFF2A2A2A);
constexpr int kIncomeRowBarHeight = 5;

QString incomeRowBadgeStyle(const QColor& colour) {
    return QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 4px; font-size: 10px; font-weight: 600;")
        .arg(cssColour(colour), cssColour(row_painting::withAlpha(colour, 0.10)));
}

}  // namespace

DesktopIncomeCategoryRow::DesktopIncomeCategoryRow(const QString& name, qint64 amount, double share,
                                                   std::shared_ptr<const CurrencyFormatter> formatter, std::function<void()> onTap,
                                                   std::optional<qint64> previousAmount, QWidget* parent)
    : QWidget(parent), _amountValue(amount), _share(share), _formatter(std::move(formatter)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("income_category_row"));
    if (_onTap) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    // The bottom margin reserves the strip for the bar: 5 + 6 = 11 pixels, of which paintEvent
    // uses the 5 that end 2 pixels above the lower edge. A smaller margin would let the labels run
    // into the bar.
    column->setContentsMargins(0, 4, 0, kIncomeRowBarHeight + 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("payments")), this);
    icon->setFont(IconFont::font(16));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(kIncomeRowTeal)));
    row->addWidget(icon);
    _name = plainLabel(name, QStringLiteral("income_category_row_name"), this, 14, QFont::Medium);
    _name->setWordWrap(false);
    // The stretch gives the name the spare width, which pushes the slot and the amount to the
    // right.
    row->addWidget(_name, 1);
    // The share and the badge share one slot ("pct" and "diff").
    _slot = new QWidget(this);
    // A stacked layout shows one page but takes its size from both, so the slot is as wide as the
    // wider of the two texts.
    auto* forms = new QStackedLayout(_slot);
    forms->setContentsMargins(0, 0, 0, 0);
    _shareLabel = mutedLabel(DesktopCategoryPanelBody::shareText(share), QStringLiteral("income_category_row_share"), _slot);
    _shareLabel->setWordWrap(false);
    _shareLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _badge = plainLabel(QString(), QStringLiteral("income_category_row_difference"), _slot, 10, QFont::DemiBold);
    _badge->setWordWrap(false);
    _badge->setAlignment(Qt::AlignCenter);
    forms->addWidget(_shareLabel);
    forms->addWidget(_badge);
    row->addWidget(_slot);
    // The effect covers the whole slot rather than one label, so a single animation fades in
    // whichever page is current.
    _fade = new QGraphicsOpacityEffect(_slot);
    _fade->setOpacity(1.0);
    _slot->setGraphicsEffect(_fade);
    _change = new QVariantAnimation(this);
    _change->setDuration(kChangeMs);
    _change->setStartValue(0.0);
    _change->setEndValue(1.0);
    connect(_change, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { _fade->setOpacity(value.toReal()); });
    _amount = plainLabel(QLatin1Char('+') + _formatter->format(amount), QStringLiteral("income_category_row_amount"), this, 14,
                         QFont::DemiBold);
    _amount->setWordWrap(false);
    _amount->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(kIncomeRowTeal)));
    row->addWidget(_amount);
    column->addLayout(row);
    // The share label was added first and is the current page here, so a previous amount counts as
    // a change of form and starts the fade.
    setPreviousAmount(previousAmount);
    // A row made with its form shows it at once; only a change fades.
    _change->stop();
    // Stopping leaves the opacity wherever the animation had put it, so it is set back to full by
    // hand.
    _fade->setOpacity(1.0);
}

// Compares the amount held with the previous one. With 5000 now, a previous 3000 gives +2000 in
// the success colour, 7000 gives -2000 in amber, and 5000 leaves the plain dash in the secondary
// text colour. Without a previous amount the badge keeps its last text and the share page comes
// forward.
void DesktopIncomeCategoryRow::setPreviousAmount(std::optional<qint64> previousAmount) {
    auto* forms = static_cast<QStackedLayout*>(_slot->layout());
    // Read before the page is switched below, since showsBadge looks at the current page.
    const bool wasBadge = showsBadge();
    if (previousAmount) {
        // More income is green and less amber.
        const qint64 difference = _amountValue - *previousAmount;
        const QString prefix = tr3(QStringLiteral("전월"), QStringLiteral("前月"), QStringLiteral("Prev")) + QLatin1Char(' ');
        QString text = prefix + QLatin1Char('-');
        QColor colour = AppColors::of(this).textSecondary;
        if (difference > 0) {
            text = prefix + QLatin1Char('+') + _formatter->format(difference);
            colour = AppColors::success;
        } else if (difference < 0) {
            text = prefix + _formatter->formatSigned(difference);
            colour = AppColors::amber;
        }
        _badge->setText(text);
        // A style sheet is costly to apply: only a new colour sets it again.
        if (colour != _badgeColour) {
            // Besides saving style work, this records that a badge has been filled at least once,
            // which takesFigures relies on.
            _badgeColour = colour;
            _badge->setStyleSheet(incomeRowBadgeStyle(colour));
        }
    }
    forms->setCurrentWidget(previousAmount ? _badge : _shareLabel);
    // Going from one previous amount to another stays on the badge page, so the text changes
    // without a fade.
    if (showsBadge() != wasBadge) _change->start();
}

// The new amount and formatter are stored first because setPreviousAmount computes and formats the
// difference from them. The final update repaints the bar, which is drawn from the share and
// belongs to no label.
void DesktopIncomeCategoryRow::setFigures(qint64 amount, double share, std::shared_ptr<const CurrencyFormatter> formatter,
                                          std::optional<qint64> previousAmount) {
    _amountValue = amount;
    _share = share;
    _formatter = std::move(formatter);
    _shareLabel->setText(DesktopCategoryPanelBody::shareText(share));
    _amount->setText(QLatin1Char('+') + _formatter->format(amount));
    setPreviousAmount(previousAmount);
    update();
}

// An unset badge colour means that no comparison was ever given, so the badge is still empty and
// adds no width of its own.
bool DesktopIncomeCategoryRow::takesFigures() const { return showsBadge() || !_badgeColour; }

bool DesktopIncomeCategoryRow::showsBadge() const { return static_cast<QStackedLayout*>(_slot->layout())->currentWidget() == _badge; }

QLabel* DesktopIncomeCategoryRow::sideLabel() const { return showsBadge() ? _badge : _shareLabel; }

// Draws the full-width track, then the filled part over it. A share of 0.42 on a row 200 pixels
// wide fills 84 pixels. The share is clamped to 0 to 1, so a larger one stops at the end of the
// track and zero or less leaves the track bare.
void DesktopIncomeCategoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, height() - kIncomeRowBarHeight - 2, width(), kIncomeRowBarHeight);
    painter.setBrush(AppColors::of(this).isDark ? kIncomeRowTrackDark : kIncomeRowTrackLight);
    painter.drawRoundedRect(track, 2.5, 2.5);
    const double share = std::clamp(_share, 0.0, 1.0);
    if (share <= 0) return;
    painter.setBrush(kIncomeRowTeal);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 2.5, 2.5);
}

// The tap runs on release, and the position is checked so that a press dragged off the row does
// nothing. Without an action, or for another button, the event goes on to QWidget.
void DesktopIncomeCategoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quillet
