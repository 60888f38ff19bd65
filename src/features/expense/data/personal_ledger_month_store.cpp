/*
 * Builds a personal ledger month from two repositories and carries out deletions on the expense
 * side. readMonth does the work synchronously: it reads and sorts the expenses, pairs each with
 * its category's name and emoji, then adds the incomes; loadMonth only wraps it in a task. Both
 * deletions use removeExpense for a single expense.
 */
#include "features/expense/data/personal_ledger_month_store.h"

#include "core/time/calendar.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_repository.h"
#include "models/ledger_sort.h"
#include "services/category_service.h"

#include <algorithm>

namespace quillet {

Result<LedgerMonthData> PersonalLedgerMonthStore::readMonth(const QDateTime& anyMoment) const {
    // The month is chosen in local time: 31 March 20:00 UTC is already 1 April at UTC+9, so April
    // is read there.
    const QDate day = anyMoment.toLocalTime().date();
    const QDate first = calendar::firstDayOfMonth(day);
    const QDate last = calendar::lastDayOfMonth(day);
    // The repository reads whole days, so 23:59:59 takes in the last
    // second's fractions too.
    Result<QList<Expense>> expenses = _expenses->getByDateRange(first.startOfDay(), QDateTime(last, QTime(23, 59, 59)));
    if (expenses.isFailure()) return Failure(expenses.message());

    QList<Expense> sorted = expenses.value();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Expense& a, const Expense& b) { return compareExpenseByDateDesc(a, b) < 0; });

    LedgerMonthData data;
    data.items.reserve(sorted.size());
    for (Expense& expense : sorted) {
        // Taken before the expense is moved into its item, so that the name and emoji lookups do
        // not depend on a moved-from object.
        const QString categoryId = expense.categoryId;
        data.items.append(std::make_shared<PersonalLedgerExpenseItem>(std::move(expense), CategoryService::getNameSync(categoryId),
                                                                      CategoryService::getEmojiSync(categoryId)));
    }
    const Result<QList<Income>> incomes = _incomes->getByMonth(first.year(), first.month());
    if (incomes.isSuccess()) {
        for (const Income& income : incomes.value()) data.incomes.append(std::make_shared<PersonalLedgerIncomeEntry>(income));
    }
    return Success<LedgerMonthData>{std::move(data)};
}

QCoro::Task<Result<LedgerMonthData>> PersonalLedgerMonthStore::loadMonth(QDateTime anyMoment) {
    co_return readMonth(anyMoment);
}

Result<void> PersonalLedgerMonthStore::removeExpense(const LedgerExpenseItem* item) const {
    const auto* personal = dynamic_cast<const PersonalLedgerExpenseItem*>(item);
    // The cast gives null for a null item as well as for an item of another kind, so both end in
    // this failure, as does an expense without an id.
    if (!personal || !personal->expense().id) return Failure(QStringLiteral("Expense id is required"));
    return _expenses->remove(*personal->expense().id);
}

QCoro::Task<Result<void>> PersonalLedgerMonthStore::deleteExpense(LedgerExpenseItemPtr item) {
    co_return removeExpense(item.get());
}

QCoro::Task<Result<int>> PersonalLedgerMonthStore::deleteInstallmentSeries(LedgerExpenseItemPtr item) {
    const auto* personal = dynamic_cast<const PersonalLedgerExpenseItem*>(item.get());
    // An absent and an empty group id are treated alike: the expense belongs to no series, so it
    // is deleted alone below and reported as 1. An item of another kind also falls through, and
    // removeExpense then refuses it.
    if (personal && !personal->expense().installmentGroupId.value_or(QString()).isEmpty())
        co_return _expenses->deleteInstallmentGroup(*personal->expense().installmentGroupId);
    const Result<void> single = removeExpense(item.get());
    if (single.isFailure()) co_return Failure(single.message());
    co_return Success<int>{1};
}

LedgerRoute PersonalLedgerMonthStore::addRoute(const QDateTime&) const { return {QStringLiteral("/expense/add"), {}}; }

QString PersonalLedgerMonthStore::editRoute(const LedgerExpenseItem& item) const {
    return QStringLiteral("/expense/") + QString::number(item.localId());
}

}  // namespace quillet
