/*
 * Shows how much was spent and earned in the current budget cycle as two tiles side by side. Two
 * lasting subscriptions say whether an income was ever recorded and which cycle is current;
 * followCycle then opens two more for that cycle's totals and drops them when the cycle changes.
 * Their results land in _expenseSum and _incomeSum, which writeAmounts turns into text, also after
 * a currency change. The value labels must exist before the subscriptions start, since these fire
 * at once.
 */
#include "features/dashboard/presentation/desktop/monthly_flow_summary_row.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "features/dashboard/presentation/current_cycle_provider.h"
#include "features/income/data/cycle_income_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"
#include "widgets/tinted_stat_tile.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

namespace {

// Builds one tile and returns its value label, which starts as "-" and is rewritten later. The
// tile belongs to `parent`.
QLabel* addTile(QHBoxLayout* row, QWidget* parent, const QString& label, const QString& objectName) {
    auto* tile = new QWidget(parent);
    tile->setObjectName(objectName);
    tile->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the background and border don't spread to the labels
    // inside the tile.
    tile->setStyleSheet(QStringLiteral("QWidget#%1 { %2 }").arg(objectName, tintedStatTileDecoration().styleSheet()));
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(14, 12, 14, 12);
    line->addWidget(mutedLabel(label, objectName + QStringLiteral("_label"), tile));
    line->addStretch(1);
    QLabel* value = plainLabel(QStringLiteral("-"), objectName + QStringLiteral("_value"), tile, 15, QFont::Bold);
    value->setWordWrap(false);
    line->addWidget(value);
    row->addWidget(tile, 1);
    return value;
}

}  // namespace

MonthlyFlowSummaryRow::MonthlyFlowSummaryRow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _formatter(container, this, [this] { writeAmounts(); }) {
    setObjectName(QStringLiteral("desktop_monthly_flow_summary"));
    auto* row = new QHBoxLayout(this);
    // 16 above and 12 below go with the row, so a hidden row takes no space.
    row->setContentsMargins(0, 0, 0, 12);  // the page puts 16 above it and the heatmap
    row->setSpacing(12);
    _expenseValue = addTile(
        row, this,
        tr3(QStringLiteral("이번 주기 지출"), QStringLiteral("今サイクルの支出"), QStringLiteral("Spent this cycle")),
        QStringLiteral("dashboard_cycle_expense_tile"));
    _incomeValue = addTile(
        row, this,
        tr3(QStringLiteral("이번 주기 수입"), QStringLiteral("今サイクルの収入"), QStringLiteral("Income this cycle")),
        QStringLiteral("dashboard_cycle_income_tile"));
    _incomeValue->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::primary)));
    // Starts hidden; the subscriptions below may show it while the constructor still runs.
    hide();

    container.listen(hasAnyIncomeProvider, this, [this](const AsyncValue<bool>& any) {
        _hasIncome = any.valueOr(false);
        updateVisibility();
    }, /*fireImmediately=*/true);
    container.listen(currentCycleProvider, this, [this](const AsyncValue<std::optional<BudgetCycle>>& cycle) {
        // While loading without a value the former cycle stays. An error without a value counts as
        // no cycle, which hides the row.
        if (cycle.hasValue() || cycle.hasError()) followCycle(cycle.valueOr(std::nullopt));
    }, /*fireImmediately=*/true);
}

QString MonthlyFlowSummaryRow::expenseText() const { return _expenseValue->text(); }
QString MonthlyFlowSummaryRow::incomeText() const { return _incomeValue->text(); }

void MonthlyFlowSummaryRow::followCycle(const std::optional<BudgetCycle>& cycle) {
    // The same cycle reported again keeps its running subscriptions and sums, so the tiles don't
    // flash back to "-". Without a cycle there is no subscription to look for.
    if (cycle == _cycle && (_expenseTotal.isActive() || !cycle)) {
        updateVisibility();
        return;
    }
    _cycle = cycle;
    // The old subscriptions go before the sums are cleared, so a result for the former cycle can't
    // overwrite the new one's "-".
    _expenseTotal.cancel();
    _incomes.cancel();
    _expenseSum.reset();
    _incomeSum.reset();
    writeAmounts();
    if (cycle) {
        const CycleSpan span = cycleSpanOf(*cycle);
        _expenseTotal = _container.listen(cycleExpenseTotalProvider(span), this, [this](const AsyncValue<std::optional<qint64>>& total) {
            _expenseSum = total.valueOr(std::nullopt);
            writeAmounts();
        }, /*fireImmediately=*/true);
        _incomes = _container.listen(cycleIncomesProvider(span), this, [this](const AsyncValue<QList<Income>>& incomes) {
            if (!incomes.hasValue() && !incomes.hasError()) return;
            qint64 sum = 0;
            // Each income is rounded before it is added, so 1.4 and 1.4 give 2, where rounding
            // their sum would give 3.
            for (const Income& income : incomes.valueOr({})) sum += roundHalfAwayFromZero(income.amount);
            _incomeSum = sum;
            writeAmounts();
        }, /*fireImmediately=*/true);
    }
    updateVisibility();
}

void MonthlyFlowSummaryRow::writeAmounts() {
    // A cycle without spending reads "0원", not "-0원".
    if (!_expenseSum) _expenseValue->setText(QStringLiteral("-"));
    else if (*_expenseSum == 0) _expenseValue->setText(_formatter->format(0));
    else _expenseValue->setText(QStringLiteral("-") + _formatter->format(*_expenseSum));
    _incomeValue->setText(_incomeSum ? QStringLiteral("+") + _formatter->format(*_incomeSum) : QStringLiteral("-"));
}

// Both conditions change independently, so each subscription's callback path ends here.
void MonthlyFlowSummaryRow::updateVisibility() { setVisible(_hasIncome && _cycle.has_value()); }

}  // namespace quillet
