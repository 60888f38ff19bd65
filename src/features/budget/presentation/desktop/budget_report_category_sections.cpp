/*
 * Builds two cards of the budget report as plain widget trees: one lists how a period's spending
 * splits over categories, the other how much of each category budget is left. Both start from
 * titledCard() and fill its column with tappable rows split by dividers, each row ending in a
 * progress bar. Nothing is kept or updated between calls: new data means building the section
 * again. Callbacks are copied into the rows, while the formatter and the category map are read
 * only during the build.
 */
#include "features/budget/presentation/desktop/budget_report_category_sections.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/desktop/budget_report_widgets.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

QLabel* chevron(QWidget* parent) {
    auto* label = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), parent);
    label->setFont(IconFont::font(16));
    label->setFixedWidth(18);
    return label;
}

// Builds one line of icon, name, amount and percentage with a bar below it. A category missing
// from the map still gets a row, with its id as the name and a generic icon, so spending of an
// unknown category stays visible.
QWidget* spendingRow(const CustomBudgetCategorySpend& spend, const CategorySpendingInputs& inputs, QWidget* parent) {
    // Without a map this is a default-made iterator that must not be compared or read. The test of
    // `inputs.categories` in `known` comes first and stops that.
    const auto found = inputs.categories ? inputs.categories->constFind(spend.categoryId) : QHash<QString, Category>::const_iterator{};
    const bool known = inputs.categories && found != inputs.categories->constEnd();
    const QString name = known ? found->name : spend.categoryId;
    const QString icon = known ? found->emoji : QStringLiteral("category");
    // The id and name are copied into the callback because it runs long after `spend` and `inputs`
    // are gone. The name handed on is the one on screen, so for an unknown category it is the id.
    auto* row = new TappableRow(
        [onTap = inputs.onRowTapped, id = spend.categoryId, name] {
            if (onTap) onTap(id, name);
        },
        parent);
    row->setObjectName(QStringLiteral("budget_report_category_spending_row_") + spend.categoryId);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new CategoryIconSmall(icon, 16, row));
    QLabel* nameLabel = plainLabel(name, QStringLiteral("name"), row, 14, QFont::Medium);
    nameLabel->setWordWrap(false);
    line->addWidget(nameLabel, 1);
    line->addWidget(plainLabel(inputs.formatter->format(spend.amount), QStringLiteral("amount"), row, 14, QFont::DemiBold));
    // The share is a fraction: 0.126 gives llround(12.6) and reads "13%". Since every row rounds
    // by itself, the percentages of a card need not add up to 100. The text isn't limited to 100,
    // while the bar below is clamped to 0..1.
    QLabel* share = mutedLabel(QString::number(std::llround(spend.share * 100)) + QLatin1Char('%'), QStringLiteral("share"), row);
    share->setFixedWidth(40);
    share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(share);
    line->addWidget(chevron(row));
    column->addLayout(line);
    auto* bar = new BudgetProgressBar(std::clamp(spend.share, 0.0, 1.0), AppColors::primary, 6, row);
    bar->setObjectName(QStringLiteral("bar"));
    column->addWidget(bar);
    return row;
}

// A titled section with one card under its title; the caller fills the
// card's column.
struct TitledCard {
    QWidget* section;
    QWidget* card;
    QVBoxLayout* column;
};

// Derives the object names of the title and the card from `name`, adding "_title" and "_card", so
// two sections need different names to be told apart. The caller adds `section` to its layout and
// uses `card` as the parent of what it puts into `column`.
TitledCard titledCard(const QString& name, const QString& title, QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(name);
    auto* outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(reportSectionTitle(name + QStringLiteral("_title"), QStringLiteral("category"), title, section));
    QWidget* card = reportPanel(name + QStringLiteral("_card"), section);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(0);
    outer->addWidget(card);
    return {section, card, column};
}

}  // namespace

// Picks one of three contents from `spending` and `failed`. The formatter is read only when there
// are rows, and must be set then.
QWidget* buildCategorySpendingSection(const CategorySpendingInputs& inputs, QWidget* parent) {
    const auto [section, card, column] =
        titledCard(QStringLiteral("budget_report_category_spending"),
                   tr3(QStringLiteral("카테고리별 지출"), QStringLiteral("カテゴリ別の支出"), QStringLiteral("Spending by category")), parent);
    // Null without a failure means still loading. This test has to come first, because the next
    // branch takes any remaining null as an empty result.
    if (!inputs.spending && !inputs.failed) {
        auto* spinner = new ProgressSpinner(24, card);
        spinner->setObjectName(QStringLiteral("budget_report_category_spending_loading"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (!inputs.spending || inputs.spending->categorySpends.isEmpty()) {
        const QString text = inputs.allCategories
                                 ? tr3(QStringLiteral("이 주기에는 지출이 없어요"), QStringLiteral("この期間の支出はありません"),
                                       QStringLiteral("No spending in this period"))
                                 : tr3(QStringLiteral("이 주기에는 대상 카테고리 지출이 없어요"),
                                       QStringLiteral("この周期は対象カテゴリの支出がありません"),
                                       QStringLiteral("No spending in the target categories this period"));
        QLabel* empty = mutedLabel(text, QStringLiteral("budget_report_category_spending_empty"), card);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 16, 0, 16);
        column->addWidget(empty);
    } else {
        bool first = true;
        for (const CustomBudgetCategorySpend& spend : inputs.spending->categorySpends) {
            if (!first) column->addWidget(reportDivider(card));
            first = false;
            column->addWidget(spendingRow(spend, inputs, card));
        }
    }
    return section;
}

// The limits belong to the higher step: 0.33 is already orange and 0.66 already red, so a budget
// turns red well before it is used up. A rate of 0.5 gives orange.
QColor categoryBudgetRowColour(double usageRate) {
    if (usageRate >= 0.66) return QColor(0xF4, 0x43, 0x36);
    if (usageRate >= 0.33) return QColor(0xFF, 0x98, 0x00);
    return QColor(0x4C, 0xAF, 0x50);
}

// The bar shrinks as money is spent and jumps back to full at the limit: a rate of 0.25 gives
// 0.75, 0.99 gives 0.01, and 1.0 or more gives 1.0. The row colour is red by then, which tells a
// used-up budget from an untouched one. A negative rate is held at 1.0.
double categoryBudgetBarValue(double usageRate) {
    if (usageRate >= 1.0) return 1.0;
    return std::clamp(1.0 - usageRate, 0.0, 1.0);
}

// Filters first and creates widgets only afterwards, so the null result leaves no half-built
// section under `parent`. `onRowTapped` is called without a test and must not be empty.
QWidget* buildCategoryBudgetSection(const QList<CategoryBudgetEntity>& budgets, const CurrencyFormatter& formatter,
                                    std::function<void(const CategoryBudgetEntity&)> onRowTapped, QWidget* parent) {
    QList<CategoryBudgetEntity> shown;
    for (const CategoryBudgetEntity& entry : budgets)
        if (entry.budgetAmount && *entry.budgetAmount > 0) shown << entry;
    if (shown.isEmpty()) return nullptr;
    const auto [section, card, column] = titledCard(
        QStringLiteral("budget_report_category_budgets"),
        tr3(QStringLiteral("월간 카테고리별 예산"), QStringLiteral("月間カテゴリー別予算"), QStringLiteral("Monthly Category Budget")), parent);
    bool first = true;
    for (const CategoryBudgetEntity& entry : shown) {
        if (!first) column->addWidget(reportDivider(card));
        first = false;
        const QColor colour = categoryBudgetRowColour(entry.usageRate);
        // The entry is copied into the callback, since `shown` ends with this function.
        auto* row = new TappableRow([onRowTapped, entry] { onRowTapped(entry); }, card);
        row->setObjectName(QStringLiteral("budget_report_category_budget_row_") + entry.categoryId);
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(12, 8, 12, 8);
        rowColumn->setSpacing(6);
        auto* line = new QHBoxLayout;
        line->addWidget(plainLabel(entry.categoryName, QStringLiteral("name"), row, 14, QFont::Medium), 1);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(2);
        // The sign of `remaining` picks the wording and the amount is always shown positive: -500
        // reads as 500 over. Exactly 0 counts as remaining. The colour comes from `usageRate`
        // alone, not from this sign.
        const QString state =
            entry.remaining >= 0
                ? tr3(formatter.format(entry.remaining) + QStringLiteral(" 남음"), QStringLiteral("残り") + formatter.format(entry.remaining),
                      formatter.format(entry.remaining) + QStringLiteral(" remaining"))
                : tr3(formatter.format(-entry.remaining) + QStringLiteral(" 초과"), formatter.format(-entry.remaining) + QStringLiteral("超過"),
                      formatter.format(-entry.remaining) + QStringLiteral(" over"));
        QLabel* stateLabel = plainLabel(state, QStringLiteral("state"), row, 13, QFont::DemiBold);
        stateLabel->setAlignment(Qt::AlignRight);
        setLabelColour(stateLabel, colour);
        figures->addWidget(stateLabel);
        QLabel* usage = mutedLabel(formatter.format(entry.usedAmount) + QStringLiteral(" / ") +
                                       formatter.format(entry.budgetAmount.value_or(0)),
                                   QStringLiteral("usage"), row);
        usage->setAlignment(Qt::AlignRight);
        figures->addWidget(usage);
        line->addLayout(figures);
        line->addWidget(chevron(row));
        rowColumn->addLayout(line);
        auto* bar = new BudgetProgressBar(categoryBudgetBarValue(entry.usageRate), colour, 6, row);
        bar->setObjectName(QStringLiteral("bar"));
        rowColumn->addWidget(bar);
        column->addWidget(row);
    }
    return section;
}

}  // namespace quillet
