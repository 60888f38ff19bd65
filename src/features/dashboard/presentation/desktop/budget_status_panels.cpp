/*
 * Shows category budgets and custom budgets as mini cards inside two larger cards. Two container
 * listeners store the latest lists in _categoryBudgets and _customBudgets, and either one, like a
 * currency change, leads to render(), which rebuilds both cards from the stored lists. render()
 * turns entities into card data through the cardOf() overloads, lets fill() replace the widgets,
 * then hides what is empty. The constructor has to finish the layout before it listens, because
 * both listeners fire at once and render() works on that layout.
 */
#include "features/dashboard/presentation/desktop/budget_status_panels.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/custom_budget_providers.h"
#include "features/budget/presentation/desktop/custom_budget_rollover_sheet.h"
#include "features/dashboard/presentation/dashboard_category_budgets_provider.h"
#include "features/dashboard/presentation/desktop/dashboard_card.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/flow_layout.h"

#include <QVBoxLayout>

#include <limits>

namespace quillet {

namespace {

// Hands the new layout back through flow and returns its host widget. Qt's parent ownership frees
// both, so callers keep plain pointers.
QWidget* flowHost(DashboardCard* card, FlowLayout*& flow) {
    auto* host = new QWidget(card);
    flow = new FlowLayout(host, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    card->body()->addWidget(host);
    return host;
}

}  // namespace

BudgetStatusPanels::BudgetStatusPanels(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _formatter(container, this, [this] { render(); }) {
    setObjectName(QStringLiteral("desktop_budget_status_panels"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _categoryCard =
        new DashboardCard(tr3(QStringLiteral("카테고리별 예산"), QStringLiteral("カテゴリー別予算"),
                              QStringLiteral("Budget by Category")),
                          QStringLiteral("category"), QStringLiteral("dashboard_category_budgets_card"), this);
    _categoryHost = flowHost(_categoryCard, _categoryFlow);
    _customCard = new DashboardCard(
        tr3(QStringLiteral("맞춤 예산"), QStringLiteral("カスタム予算"), QStringLiteral("Custom Budgets")),
        QStringLiteral("savings"), QStringLiteral("dashboard_custom_budgets_card"), this);
    _customHost = flowHost(_customCard, _customFlow);
    // render() reaches these four items by index: 0 and 2 are the spaces, 1 and 3 the cards.
    // Adding or moving an item here means changing the indexes there.
    column->addSpacing(16);
    column->addWidget(_categoryCard);
    column->addSpacing(16);
    column->addWidget(_customCard);

    container.listen(dashboardCategoryBudgetsProvider, this, [this](const AsyncValue<QList<CategoryBudgetEntity>>& budgets) {
        // A list that comes together with an error is dropped too, not just a missing one.
        _categoryBudgets = budgets.hasValue() && !budgets.hasError() ? *budgets : QList<CategoryBudgetEntity>{};
        render();
    }, /*fireImmediately=*/true);
    container.listen(activeCustomBudgetStatusesProvider, this,
                     [this](const AsyncValue<QList<CustomBudgetStatusEntity>>& statuses) {
                         _customBudgets = statuses.hasValue() && !statuses.hasError() ? *statuses
                                                                                       : QList<CustomBudgetStatusEntity>{};
                         render();
                     }, /*fireImmediately=*/true);
}

QString BudgetStatusPanels::periodLabel(const CustomBudgetStatusEntity& status) {
    // Converted to local time first, so that both the year test and the printed days follow the
    // local calendar.
    const QDate start = status.periodStart.toLocalTime().date();
    const QDate end = status.periodEnd.toLocalTime().date();
    if (start.year() == end.year())
        return QStringLiteral("%1/%2 ~ %3/%4").arg(start.month()).arg(start.day()).arg(end.month()).arg(end.day());
    return QStringLiteral("%1.%2.%3 ~ %4.%5.%6")
        .arg(start.year()).arg(start.month()).arg(start.day()).arg(end.year()).arg(end.month()).arg(end.day());
}

// A missing amount becomes 0 and a missing emoji an empty string; a category budget has no period
// label.
MiniBudgetCardData BudgetStatusPanels::cardOf(const CategoryBudgetEntity& budget) {
    return {budget.emoji.value_or(QString()), budget.categoryName, budget.usageRate, budget.usedAmount,
            budget.budgetAmount.value_or(0), std::nullopt, false, false};
}

MiniBudgetCardData BudgetStatusPanels::cardOf(const CustomBudgetStatusEntity& status) {
    // The carry-over counts toward the total: 100 plus 20 carried over with 60 used gives 60 / 120
    // = 0.5. With a total of 0 or less there is nothing to divide by, so any use gives infinity
    // and no use gives 0.
    const qint64 total = status.amount + status.carryOver;
    double rate = 0;
    if (total > 0) rate = double(status.usedAmount) / double(total);
    else if (status.usedAmount > 0) rate = std::numeric_limits<double>::infinity();
    return {status.budget.emoji.value_or(QStringLiteral("savings")), status.budget.name, rate, status.usedAmount, total,
            periodLabel(status), status.carryOver != 0, true};
}

void BudgetStatusPanels::render() {
    QList<MiniBudgetCardData> categoryCards;
    // Category budgets without an amount, or with one below 1, get no card; custom budgets are not
    // filtered.
    for (const CategoryBudgetEntity& budget : _categoryBudgets)
        if (budget.budgetAmount.value_or(0) >= 1) categoryCards.append(cardOf(budget));
    QList<MiniBudgetCardData> customCards;
    // Runs parallel to customCards: fill() finds the budget of card i at customIds[i].
    QStringList customIds;
    for (const CustomBudgetStatusEntity& status : _customBudgets) {
        customCards.append(cardOf(status));
        customIds.append(status.budget.id);
    }
    fill(_categoryFlow, _categoryHost, categoryCards, {});
    fill(_customFlow, _customHost, customCards, customIds);
    _categoryCard->setVisible(!categoryCards.isEmpty());
    _customCard->setVisible(!customCards.isEmpty());
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The spaces before the cards go with them.
    column->itemAt(0)->spacerItem()->changeSize(0, categoryCards.isEmpty() ? 0 : 16);
    column->itemAt(2)->spacerItem()->changeSize(0, customCards.isEmpty() ? 0 : 16);
    // A spacer's changed size takes effect only once its layout is invalidated.
    column->invalidate();
    setVisible(!categoryCards.isEmpty() || !customCards.isEmpty());
}

void BudgetStatusPanels::fill(FlowLayout* flow, QWidget* host, const QList<MiniBudgetCardData>& cards,
                              const QStringList& customIds) {
    // takeAt() passes ownership of the item to the caller, and deleting an item leaves its widget
    // alive, so both are deleted here.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < cards.size(); ++i) {
        auto* card = new MiniBudgetCard(cards[i], _formatter.shared(), host);
        card->setObjectName(QStringLiteral("dashboard_mini_budget_card"));
        if (cards[i].clickable && i < customIds.size()) {
            // Copied into the lambda, which runs after this loop has ended. The category call
            // passes no ids, so its cards are not connected.
            const QString budgetId = customIds[i];
            connect(card, &MiniBudgetCard::totalClicked, this, [this, budgetId] {
                fireAndForget(CustomBudgetRolloverSheet::present(window(), _container, budgetId,
                                                                 QStringLiteral("dashboard_desktop")),
                              QStringLiteral("Dashboard"));
            });
        }
        flow->addWidget(card);
    }
}

}  // namespace quillet
