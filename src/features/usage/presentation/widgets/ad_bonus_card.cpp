/*
 * Builds a card with a title line over two equal columns, and lets setBonuses fill in its three
 * numbers. The constructor lays everything out once and keeps pointers to just the three value
 * labels, which are empty until setBonuses is called. The static text methods put the numbers into
 * words for the interface language.
 */
#include "features/usage/presentation/widgets/ad_bonus_card.h"

#include "features/usage/presentation/widgets/usage_card.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {

// One column of the card: the value over its label.
QLabel* addBonusColumn(QHBoxLayout* row, const QString& label, const QString& objectName, QWidget* parent) {
    // The labels belong to parent, while the layout is handed to row. The value label is returned
    // so that the caller can set its number later; the caption stays as it is.
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* value = new QLabel(parent);
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(AppColors::amber.name()));
    auto* caption = new QLabel(label, parent);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    column->addWidget(value);
    column->addWidget(caption);
    // The same stretch of 1 for each column gives them equal width beside the fixed divider.
    row->addLayout(column, 1);
    return value;
}

}  // namespace

AdBonusCard::AdBonusCard(QWidget* parent) : QFrame(parent) {
    const AppColors& colours = AppColors::of(this);
    setObjectName(QStringLiteral("adBonusCard"));
    // Borrows the frame of UsageCard, so the two kinds of card match on the page.
    UsageCard::styleAsUsageCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* gift = new QLabel(IconFont::glyph(QStringLiteral("card_giftcard")), this);
    gift->setFont(IconFont::font(20));
    gift->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::amber.name()));
    auto* title = new QLabel(tr3(QStringLiteral("광고 보너스 현황"), QStringLiteral("広告ボーナス状況"), QStringLiteral("Ad Bonus Status")), this);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    _perWatch = new QLabel(this);
    _perWatch->setObjectName(QStringLiteral("adBonusPerWatch"));
    _perWatch->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::amber.name()));
    top->addWidget(gift);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(_perWatch);
    layout->addLayout(top);

    auto* columns = new QHBoxLayout;
    _daily = addBonusColumn(columns, tr3(QStringLiteral("오늘 보너스"), QStringLiteral("今日のボーナス"), QStringLiteral("Today's Bonus")),
                            QStringLiteral("adBonusDaily"), this);
    // A one-pixel line. It is a QFrame too but carries no usageCard property, so the card's border
    // rule passes it by.
    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colours.divider.name()));
    columns->addWidget(divider);
    _monthly = addBonusColumn(columns, tr3(QStringLiteral("이번 달 보너스"), QStringLiteral("今月のボーナス"), QStringLiteral("Monthly Bonus")),
                              QStringLiteral("adBonusMonthly"), this);
    layout->addLayout(columns);
}

// May be called again whenever the figures change; each call replaces all three texts.
void AdBonusCard::setBonuses(int perWatch, int dailyBonus, int monthlyBonus) {
    _perWatch->setText(perWatchText(perWatch));
    _daily->setText(bonusValueText(dailyBonus));
    _monthly->setText(bonusValueText(monthlyBonus));
}

// With 3 this gives "+3 per watch" in English and "1회당 +3회" in Korean.
QString AdBonusCard::perWatchText(int perWatch) {
    const QString n = QString::number(perWatch);
    return tr3(QStringLiteral("1회당 +") + n + QStringLiteral("회"), QStringLiteral("1回につき+") + n + QStringLiteral("回"),
               QStringLiteral("+") + n + QStringLiteral(" per watch"));
}

// The plus sign is fixed text, so a bonus of zero reads "+0" in English.
QString AdBonusCard::bonusValueText(int bonus) {
    const QString b = QString::number(bonus);
    return tr3(QStringLiteral("+") + b + QStringLiteral("회"), QStringLiteral("+") + b + QStringLiteral("回"), QStringLiteral("+") + b);
}

}  // namespace quillet
