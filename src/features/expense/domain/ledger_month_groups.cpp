/*
 * Sorts a loaded month's expenses and incomes into calendar days and adds up the rows that count
 * for the budget. A day with only one kind of row leaves the other list empty.
 */
#include "features/expense/domain/ledger_month_groups.h"

#include <map>

namespace quillet {

qint64 LedgerMonthGroup::totalAmount() const { return budgetIncludedItemTotal(items); }

qint64 budgetIncludedItemTotal(const QList<LedgerExpenseItemPtr>& items) {
    qint64 total = 0;
    for (const LedgerExpenseItemPtr& item : items)
        if (!item->isExcludedFromBudget()) total += item->amount();
    return total;
}

std::vector<LedgerMonthGroup> groupLedgerMonth(const LedgerMonthData& data) {
    // The reversed comparison keeps the newest day first, so the final pass needs no sort.
    std::map<QDate, LedgerMonthGroup, std::greater<>> days;
    for (const LedgerExpenseItemPtr& item : data.items) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(item->date()).date();
        LedgerMonthGroup& group = days[day];
        group.date = day;
        group.items.append(item);
    }
    for (const LedgerIncomeEntryPtr& income : data.incomes) {
        const QDate day = income->dateTime().date();
        // Finds the group the expenses of that day already made, or creates one for a day with
        // incomes only.
        LedgerMonthGroup& group = days[day];
        group.date = day;
        group.incomes.append(income);
    }
    std::vector<LedgerMonthGroup> groups;
    groups.reserve(days.size());
    for (auto& [day, group] : days) groups.push_back(std::move(group));
    return groups;
}

}  // namespace quillet
