/*
 * Shows usage as a remaining-count chip, a bar and two texts below it. The constructor builds the
 * fixed parts and leaves the chip, bar and texts without figures; each setFigures call then sets
 * them all from one Figures value. The static methods hold the arithmetic and wording, and
 * styleAsUsageCard gives other frames the same look.
 */
#include "features/usage/presentation/widgets/usage_card.h"

#include "features/usage/presentation/widgets/usage_bar.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

QColor usageTint(const QColor& colour, int alpha) { return QColor(colour.red(), colour.green(), colour.blue(), alpha); }

}  // namespace

UsageCard::UsageCard(const QString& title, const QString& icon, const QColor& colour, QWidget* parent)
    : QFrame(parent), _colour(colour) {
    const AppColors& colours = AppColors::of(this);
    styleAsUsageCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* glyph = new QLabel(IconFont::glyph(icon), this);
    glyph->setFont(IconFont::font(20));
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("usageCardTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    _chip = new QLabel(this);
    _chip->setObjectName(QStringLiteral("usageRemainingChip"));
    top->addWidget(glyph);
    top->addWidget(heading);
    top->addStretch(1);
    top->addWidget(_chip);
    column->addLayout(top);

    _bar = new UsageBar(this);
    _bar->setObjectName(QStringLiteral("usageBar"));
    column->addWidget(_bar);

    auto* bottom = new QHBoxLayout;
    _used = new QLabel(this);
    _used->setObjectName(QStringLiteral("usageUsedText"));
    _used->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    _allowance = new QLabel(this);
    _allowance->setObjectName(QStringLiteral("usageAllowanceText"));
    _allowance->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    bottom->addWidget(_used);
    bottom->addStretch(1);
    bottom->addWidget(_allowance);
    column->addLayout(bottom);
}

void UsageCard::styleAsUsageCard(QFrame* frame) {
    const AppColors& colours = AppColors::of(frame);
    frame->setAttribute(Qt::WA_StyledBackground);
    // Pages name each card; the frame's look goes by a property instead.
    frame->setProperty("usageCard", true);
    // The selector has to be this narrow: QLabel inherits QFrame, so a plain QFrame rule would
    // draw the border around the labels inside the card as well.
    frame->setStyleSheet(QStringLiteral("QFrame[usageCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 14px; }")
                             .arg(colours.surface.name(), colours.border.name()));
}

void UsageCard::setFigures(const Figures& figures) {
    // The remaining count alone decides this, not the bar's fraction. Zero or less counts as used
    // up and turns both chip and bar to the danger colour.
    const bool exhausted = figures.remaining < 1;
    const QColor chipColour = exhausted ? AppColors::danger : AppColors::success;
    _chip->setText(remainingText(figures.remaining));
    // The chip's background is its text colour at alpha 31 of 255, about 12 percent.
    _chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; font-weight: 600; }")
                             .arg(chipColour.name(), cssColour(usageTint(chipColour, 31))));
    _bar->setFill(fillFraction(figures), exhausted ? AppColors::danger : _colour);
    _used->setText(usedText(figures.used));
    _allowance->setText(allowanceText(figures.limit, figures.bonus));
}

// Used over limit plus bonus: 6 used with a limit of 10 and a bonus of 5 is 6 / 15 = 0.4. Use
// beyond the allowance, such as 20 of 15, stays at 1.
qreal UsageCard::fillFraction(const Figures& figures) {
    const int allowance = figures.limit + figures.bonus;
    // Avoids dividing by zero; without an allowance the bar is empty.
    if (allowance < 1) return 0;
    // The cast comes before the division, which would otherwise drop the fraction and give 0 for 6
    // / 15.
    return std::clamp(qreal(figures.used) / allowance, 0.0, 1.0);
}

QString UsageCard::remainingText(int remaining) {
    const QString r = QString::number(remaining);
    return tr3(r + QStringLiteral("회 남음"), QStringLiteral("残り") + r + QStringLiteral("回"), r + QStringLiteral(" remaining"));
}

QString UsageCard::usedText(int used) {
    const QString u = QString::number(used);
    return tr3(u + QStringLiteral("회 사용"), u + QStringLiteral("回使用"), u + QStringLiteral(" used"));
}

// The bonus is named only when there is one: a limit of 10 gives "Total 10", and with a bonus of 5
// "Base 10 + Bonus 5". The sum is not written out.
QString UsageCard::allowanceText(int limit, int bonus) {
    const QString l = QString::number(limit);
    if (bonus < 1) return tr3(QStringLiteral("총 ") + l + QStringLiteral("회"), QStringLiteral("合計 ") + l + QStringLiteral("回"),
                              QStringLiteral("Total ") + l);
    const QString b = QString::number(bonus);
    return tr3(QStringLiteral("기본 ") + l + QStringLiteral(" + 보너스 ") + b + QStringLiteral("회"),
               QStringLiteral("基本 ") + l + QStringLiteral(" + ボーナス ") + b + QStringLiteral("回"),
               QStringLiteral("Base ") + l + QStringLiteral(" + Bonus ") + b);
}

// Read from the bar, which holds the value after clamping.
qreal UsageCard::fill() const { return _bar->fill(); }

QColor UsageCard::barColour() const { return _bar->colour(); }

}  // namespace quillet
