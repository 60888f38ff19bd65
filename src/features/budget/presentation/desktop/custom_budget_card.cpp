#include "features/budget/presentation/desktop/custom_budget_card.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/custom_budget_texts.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

QColor customBudgetProgressColour(double usageRate) {
    // NaN takes this path as well as infinity. Both limits are inclusive: 0.8 is already orange
    // and 0.79 is still the primary colour.
    const double rate = std::isfinite(usageRate) ? usageRate : 1.0;
    if (rate >= 1.0) return QColor(0xF4, 0x43, 0x36);
    if (rate >= 0.8) return QColor(0xFF, 0x98, 0x00);
    return AppColors::primary;
}

// Overspending cannot draw past the track: a rate of 1.25 is held at 1.0. std::clamp lets NaN
// through, so callers replace it first.
BudgetProgressBar::BudgetProgressBar(double fraction, QColor colour, int height, QWidget* parent)
    : QWidget(parent), _fraction(std::clamp(fraction, 0.0, 1.0)), _colour(std::move(colour)) {
    setFixedHeight(height);
}

void BudgetProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as corner radius makes the ends full half circles, 4 px for a bar of 8.
    const qreal radius = height() / 2.0;
    QColor track = _colour;
    track.setAlphaF(0.2);
    painter.setBrush(track);
    painter.drawRoundedRect(rect(), radius, radius);
    // With nothing used the track stays empty, without a sliver of fill at its left end.
    if (_fraction <= 0) return;
    painter.setBrush(_colour);
    painter.drawRoundedRect(QRectF(0, 0, width() * _fraction, height()), radius, radius);
}

CustomBudgetCard::CustomBudgetCard(const CustomBudgetListItem& item, const CurrencyFormatter& formatter,
                                   std::function<void()> onClick, QWidget* parent)
    : QFrame(parent), _onClick(std::move(onClick)) {
    // The budget id makes the name unique, and the style rule below selects by it, so the border
    // and background stay off the child labels.
    setObjectName(QStringLiteral("custom_budget_card_") + item.budget.id);
    setCursor(Qt::PointingHandCursor);
    const AppColors& colours = AppColors::of(parent ? parent : this);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                      .arg(objectName(), colours.surface.name(), colours.border.name()));
    const AppLanguage language = currentLanguage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new CategoryIcon(item.budget.emoji.value_or(QStringLiteral("savings")), 20, true, 40, 10, this));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = plainLabel(item.budget.name, QStringLiteral("custom_budget_card_name"), this, 15, QFont::DemiBold);
    // No wrapping, an ignored width hint and a minimum of 1 let a long name shrink instead of
    // pushing the amount and the chevron out of the card.
    name->setWordWrap(false);
    name->setMinimumWidth(1);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    names->addWidget(mutedLabel(customBudgetCardSubtitle(item, Clock::current().now(), language),
                                QStringLiteral("custom_budget_card_subtitle"), this));
    top->addLayout(names, 1);
    // While a period runs, the effective amount is shown. Without a status only the budget's plain
    // amount is known.
    const qint64 shownAmount = item.status ? item.status->effectiveAmount() : item.budget.amount;
    top->addWidget(plainLabel(formatter.formatSigned(shownAmount), QStringLiteral("custom_budget_card_amount"), this, 15,
                              QFont::Bold));
    auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), this);
    chevron->setFont(IconFont::font(20));
    chevron->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    top->addWidget(chevron);
    layout->addLayout(top);

    if (!item.status) return;
    const CustomBudgetStatusEntity& status = *item.status;
    const double rate = status.usageRate();
    auto* bar = new BudgetProgressBar(std::isfinite(rate) ? rate : 1.0, customBudgetProgressColour(rate), 8, this);
    bar->setObjectName(QStringLiteral("custom_budget_card_bar"));
    layout->addWidget(bar);
    auto* bottom = new QHBoxLayout;
    QLabel* remaining = plainLabel(customBudgetRemainingText(status, formatter, language),
                                   QStringLiteral("custom_budget_card_remaining"), this, 12,
                                   status.remaining() < 0 ? QFont::DemiBold : QFont::Normal);
    remaining->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(status.remaining() < 0 ? AppColors::danger.name() : colours.textSecondary.name()));
    bottom->addWidget(remaining, 1);
    const QString carryOver = customBudgetCarryOverText(status, formatter, language);
    if (!carryOver.isEmpty()) {
        QLabel* note = mutedLabel(carryOver, QStringLiteral("custom_budget_card_carry_over"), this);
        note->setWordWrap(false);
        note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bottom->addWidget(note);
    }
    layout->addLayout(bottom);
}

void CustomBudgetCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // The release counts only if the pointer is still over the card, so dragging off before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick) _onClick();
}

}  // namespace quillet
