/*
 * Feeds the found incomes to a flat list view and formats their dates and total, choosing between
 * a full reset and a repaint each time a new result list is set.
 */
#include "features/expense_search/presentation/expense_tab_income_rows_model.h"

#include "core/rounding.h"
#include "l10n/interface_date.h"

#include <QLocale>

namespace quillet {

QString incomeTabDateLabel(const QDate& day, const QDate& today) {
    static const Texts3 otherYear{QStringLiteral("yy.M/d"), QStringLiteral("yy/M/d"), QStringLiteral("M/d/yy")};
    return interfaceLocale().toString(day, day.year() == today.year() ? QStringLiteral("M/d (ddd)") : otherYear.current());
}

qint64 incomeTabTotal(const QList<Income>& incomes) {
    double sum = 0;
    for (const Income& income : incomes) sum += income.amount;
    // Rounds once, after summing: 10.4 and 10.4 make 21, where rounding each amount first would
    // make 20.
    return roundHalfAwayFromZero(sum);
}

void ExpenseTabIncomeRowsModel::setIncomes(const QList<Income>& incomes) {
    // Ids are compared in order, so a mere reordering resets too. The size test comes first to
    // keep std::equal within _incomes.
    const bool sameRows = incomes.size() == _incomes.size() &&
                          std::equal(incomes.begin(), incomes.end(), _incomes.begin(),
                                     [](const Income& a, const Income& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        _incomes = incomes;
        endResetModel();
        return;
    }
    // Equal ids may still carry edited amounts or dates, so the list is replaced before the
    // repaint.
    _incomes = incomes;
    refresh();
}

void ExpenseTabIncomeRowsModel::refresh() {
    if (!_incomes.isEmpty()) emit dataChanged(index(0), index(int(_incomes.size()) - 1));
}

int ExpenseTabIncomeRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_incomes.size());
}

QVariant ExpenseTabIncomeRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _incomes.size()) return {};
    if (role == Qt::DisplayRole) return _incomes.at(index.row()).source.value_or(QString());
    return {};
}

}  // namespace quillet
