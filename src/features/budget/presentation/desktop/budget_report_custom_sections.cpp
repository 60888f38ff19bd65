/*
 * Builds the widgets the report needs for custom budgets: the strip of pills that picks a budget,
 * the status card of one period and the panel shown when there is no period. The builders take
 * ready values and callbacks and hold no state of their own, so a change of selection or figures
 * is shown by building them again. A click only runs the callback it was given; loading and
 * navigation are up to the caller.
 */
#include "features/budget/presentation/desktop/budget_report_custom_sections.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/desktop/budget_report_widgets.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace quillet {

namespace {

const QColor kSectionRed{0xEF, 0x44, 0x44};
const QColor kSectionGreen{0x22, 0xC5, 0x5E};
const QColor kAccent{0x00, 0x8B, 0x8B};

}  // namespace

// Selection is fixed when the pill is made: it sets the colours here and has no setter, so a new
// selection needs new pills. `onTap` is run without a test by both tap() and the mouse handler and
// must not be empty.
BudgetSelectorPill::BudgetSelectorPill(const QString& label, std::optional<QString> iconName, bool selected,
                                       std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), _label(label), _selected(selected), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(6);
    if (iconName) layout->addWidget(new CategoryIconSmall(*iconName, 15, this));
    const AppColors& colours = AppColors::of(parent);
    QLabel* text = plainLabel(label, QStringLiteral("pill_label"), this, 13, QFont::Medium);
    text->setWordWrap(false);
    // A long budget name can't widen its pill without end; the label stops at 180 pixels and stays
    // on one line.
    text->setMaximumWidth(180);
    setLabelColour(text, selected ? kAccent : colours.textSecondary);
    layout->addWidget(text);
    QColor fill = selected ? AppColors::primary : colours.surfaceMuted;
    fill.setAlphaF(selected ? 0.14 : 0.5);
    QColor outline = AppColors::primary;
    outline.setAlphaF(selected ? 0.55 : 0.0);
    setObjectName(QStringLiteral("budget_selector_pill"));
    setStyleSheet(QStringLiteral("BudgetSelectorPill { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(cssColour(fill), cssColour(outline)));
}

void BudgetSelectorPill::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release and only inside the pill, so pressing, dragging off and letting
    // go cancels it. Other buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
}

// Exactly the main pill is selected when `selectedId` is empty. An id that matches none of the
// budgets leaves every pill unselected.
QWidget* buildBudgetSelector(const QList<CustomBudgetEntity>& budgets, const std::optional<QString>& selectedId,
                             std::function<void(std::optional<QString>)> onSelect, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("budget_report_selector"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(44);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row grows to the strip's width, and the stretch at its end takes the spare room, which
    // keeps the pills together at the left. When they don't fit, the row keeps its minimum width
    // and the strip scrolls sideways.
    scroll->setWidgetResizable(true);
    auto* row = new QWidget(scroll);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(8);
    auto* main = new BudgetSelectorPill(tr3(QStringLiteral("기본 예산"), QStringLiteral("基本予算"), QStringLiteral("Main budget")),
                                        std::nullopt, !selectedId, [onSelect] { onSelect(std::nullopt); }, row);
    main->setObjectName(QStringLiteral("budget_report_ledger_pill_personal"));
    layout->addWidget(main);
    for (const CustomBudgetEntity& budget : budgets) {
        // Comparing the optional with a plain id is false when the optional is empty, so no custom
        // pill lights up next to the main one. The callback keeps its own copy of the id, as
        // `budget` belongs to the caller's list.
        auto* pill = new BudgetSelectorPill(budget.name, budget.emoji.value_or(QStringLiteral("savings")),
                                            selectedId == budget.id, [onSelect, id = budget.id] { onSelect(id); }, row);
        pill->setObjectName(QStringLiteral("budget_report_pill_") + budget.id);
        layout->addWidget(pill);
    }
    layout->addStretch();
    scroll->setWidget(row);
    return scroll;
}

// Derives all figures from the period's effective amount, not from the bare budget, so a
// carry-over changes what counts as over. With 10000 effective and 12500 used, `remaining` is
// -2500, the ratio 1.25, the header reads "125% used", the last row shows 2500 over and the bar is
// full and red. `inputs.formatter` must be set.
QWidget* buildCustomStatusCard(const CustomStatusCardInputs& inputs, QWidget* parent) {
    const CurrencyFormatter& fmt = *inputs.formatter;
    const CustomPeriodView& period = inputs.period;
    const qint64 effective = period.effectiveAmount();
    const qint64 remaining = effective - period.usedAmount;
    const bool over = remaining < 0;
    // Guards the division when nothing is available. Spending against an effective amount of 0 or
    // less gives infinity, and no spending gives 0. So 500 used of 0 is marked as used up, while 0
    // used of 0 reads "0% used".
    const double ratio = effective > 0 ? double(period.usedAmount) / double(effective)
                         : period.usedAmount <= 0 ? 0.0
                                                  : std::numeric_limits<double>::infinity();
    // Infinity stands for "used up" from here on. The header text and the bar both test it first,
    // because rounding infinity with llround() has no defined result.
    const bool usedUp = !std::isfinite(ratio);

    auto* card = new TappableRow(inputs.openPeriodSearch, parent);
    card->setObjectName(QStringLiteral("budget_report_custom_status_card"));
    const AppColors& colours = AppColors::of(parent);
    // Lets Qt paint the style sheet's background on a custom widget class. The sheet names the
    // card by its object name, so the border doesn't spread to the rows inside.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#budget_report_custom_status_card { background: %1; border: 1px solid %2; "
                                       "border-radius: 16px; }")
                            .arg(colours.surface.name(), colours.border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(tr3(QStringLiteral("예산 현황"), QStringLiteral("予算の状況"), QStringLiteral("Budget")),
                                 QStringLiteral("budget_report_custom_title"), card, 15, QFont::DemiBold),
                      1);
    QLabel* used = usedUp ? plainLabel(tr3(QStringLiteral("예산 소진"), QStringLiteral("予算切れ"), QStringLiteral("Budget used up")),
                                       QStringLiteral("budget_report_custom_used"), card, 12, QFont::DemiBold)
                          : mutedLabel(QString::number(std::llround(ratio * 100)) +
                                           tr3(QStringLiteral("% 사용"), QStringLiteral("%使用"), QStringLiteral("% used")),
                                       QStringLiteral("budget_report_custom_used"), card);
    if (usedUp) setLabelColour(used, kSectionRed);
    header->addWidget(used);
    column->addLayout(header);

    column->addWidget(reportStatusRow(QStringLiteral("budget_report_custom_row_budget"),
                                      tr3(QStringLiteral("예산"), QStringLiteral("予算"), QStringLiteral("Budget")),
                                      fmt.format(period.amount), inputs.openSettings, std::nullopt, card));
    // The carry-over and the amount available come as a pair and are both left out at 0. Signed
    // formatting is used because either can be negative. As 0 is ruled out here, red for the
    // carry-over means a negative one.
    if (period.carryOver != 0) {
        column->addWidget(reportStatusRow(
            QStringLiteral("budget_report_custom_row_carry"),
            tr3(QStringLiteral("잔액 이월"), QStringLiteral("残額の繰り越し"), QStringLiteral("Roll over balance")),
            fmt.formatSigned(period.carryOver), inputs.openRollover, period.carryOver > 0 ? kSectionGreen : kSectionRed, card));
        // The ternary needs the optional spelled out on one side, since a bare colour and
        // std::nullopt share no common type.
        column->addWidget(reportStatusRow(
            QStringLiteral("budget_report_custom_row_available"),
            tr3(QStringLiteral("쓸 수 있는 돈"), QStringLiteral("使えるお金"), QStringLiteral("Available to spend")),
            fmt.formatSigned(effective), {}, effective < 0 ? std::optional<QColor>(kSectionRed) : std::nullopt, card));
    }
    column->addWidget(reportStatusRow(QStringLiteral("budget_report_custom_row_spent"),
                                      tr3(QStringLiteral("총 지출"), QStringLiteral("合計支出"), QStringLiteral("Total Spent")),
                                      fmt.format(period.usedAmount), inputs.openPeriodSearch, std::nullopt, card));
    // The label and colour already say which side of the budget this is, so the amount is shown
    // without its sign. Exactly 0 left counts as remaining, in green.
    column->addWidget(reportStatusRow(
        QStringLiteral("budget_report_custom_row_rest"),
        over ? tr3(QStringLiteral("초과"), QStringLiteral("超過"), QStringLiteral("Over budget"))
             : tr3(QStringLiteral("남은 예산"), QStringLiteral("残り予算"), QStringLiteral("Remaining budget")),
        fmt.format(std::llabs(remaining)), {}, over ? kSectionRed : kSectionGreen, card));
    auto* bar = new BudgetProgressBar(usedUp ? 1.0 : std::clamp(ratio, 0.0, 1.0), over ? kSectionRed : AppColors::primary, 6, card);
    bar->setObjectName(QStringLiteral("budget_report_custom_bar"));
    column->addWidget(bar);
    return card;
}

// Takes no budget and no dates, so the same text covers a period still to come and one that has
// ended.
QWidget* buildCustomNoPeriodPanel(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("budget_report_custom_no_period"));
    QColor fill = AppColors::of(parent).surfaceMuted;
    fill.setAlphaF(0.3);
    frame->setStyleSheet(QStringLiteral("#budget_report_custom_no_period { background: %1; border-radius: 16px; }").arg(cssColour(fill)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 32, 16, 32);
    QLabel* text = mutedLabel(tr3(QStringLiteral("이 예산의 기간이 아직 시작되지 않았거나 종료됐어요"),
                                  QStringLiteral("この予算の期間はまだ開始していないか、終了しています"),
                                  QStringLiteral("This budget's period hasn't started yet or has ended")),
                              QStringLiteral("budget_report_custom_no_period_text"), frame);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return frame;
}

}  // namespace quillet
