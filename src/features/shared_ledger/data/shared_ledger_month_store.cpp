/*
 * Turns one group's repositories into what the month list needs: a loaded month, the deletes on
 * its rows, and the routes for adding and editing. loadMonth joins five reads into items and
 * income entries, while the deletes take a row's local id back to the expense repository. The
 * repository calls use the group id given at construction, and no state is kept between them, so a
 * month changed by a delete has to be loaded again.
 */
#include "features/shared_ledger/data/shared_ledger_month_store.h"

#include "base/shared_task.h"
#include "core/time/calendar.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "l10n/app_language.h"

#include <QHash>

namespace quillet {

SharedLedgerMonthStore::SharedLedgerMonthStore(std::shared_ptr<SharedExpenseRepository> expenses,
                                               std::shared_ptr<SharedIncomeRepository> incomes, CategoryReader categories,
                                               std::shared_ptr<SharedIncomeCategoryRepository> incomeCategories,
                                               QString groupId, FallbackLabel fallbackCategoryLabel)
    : _expenses(std::move(expenses)),
      _incomes(std::move(incomes)),
      _categories(std::move(categories)),
      _incomeCategories(std::move(incomeCategories)),
      _groupId(std::move(groupId)),
      _fallbackCategoryLabel(std::move(fallbackCategoryLabel)) {}

QCoro::Task<Result<LedgerMonthData>> SharedLedgerMonthStore::loadMonth(QDateTime anyMoment) {
    // The month is picked in local time: 22:00 UTC on 31 January is already 1 February at UTC+9,
    // so February loads there. The range runs from the first to the last day of that month.
    const QDate day = anyMoment.toLocalTime().date();
    const QDate first = calendar::firstDayOfMonth(day);
    const QDate last = calendar::lastDayOfMonth(day);

    // All five start before the first is awaited, so the backend pulls overlap.
    const SharedTask<Result<QList<SharedExpense>>> expensesRead(_expenses->getExpenses(_groupId, first, last));
    const SharedTask<Result<QList<SharedIncome>>> incomesRead(_incomes->getIncomes(_groupId, first, last));
    const SharedTask<Result<QList<SharedCategory>>> categoriesRead(_categories(_groupId));
    const SharedTask<Result<QList<SharedIncomeCategory>>> incomeCategoriesRead(_incomeCategories->getCategories(_groupId));
    const SharedTask<QHash<QString, QString>> namesRead(_incomeCategories->getCategoryNamesIncludingDeleted(_groupId));

    const Result<QList<SharedExpense>> expenses = co_await expensesRead;
    const Result<QList<SharedIncome>> incomes = co_await incomesRead;
    const Result<QList<SharedCategory>> categories = co_await categoriesRead;
    const Result<QList<SharedIncomeCategory>> incomeCategories = co_await incomeCategoriesRead;
    QHash<QString, QString> names = co_await namesRead;

    // Failures are looked at only after all five reads were awaited, and in this order, so
    // expenses win when several fail. A failed income-category list is passed over below, leaving
    // the names from the last read.
    if (expenses.isFailure()) co_return expenses.failure();
    if (incomes.isFailure()) co_return incomes.failure();
    if (categories.isFailure()) co_return categories.failure();

    // Deleted categories keep their last name; live ones show the current one.
    if (incomeCategories.isSuccess())
        for (const SharedIncomeCategory& category : incomeCategories.value()) names.insert(category.id, category.name);
    // One immutable map shared by all income entries of the month, so each entry holds a pointer
    // to it and not a copy of the names.
    const auto incomeNames = std::make_shared<const QHash<QString, QString>>(std::move(names));

    // Holds pointers into the list inside `categories`, which must therefore stay alive and
    // unchanged until the items are built.
    QHash<QString, const SharedCategory*> byId;
    for (const SharedCategory& category : categories.value()) byId.insert(category.id, &category);
    const QString fallback = _fallbackCategoryLabel ? _fallbackCategoryLabel() : QString();

    QList<LedgerExpenseItemPtr> items;
    items.reserve(expenses.value().size());
    for (const SharedExpense& expense : expenses.value()) {
        const SharedCategory* category = byId.value(expense.sharedCategoryId, nullptr);
        items.append(std::make_shared<SharedLedgerExpenseItem>(SharedLedgerExpenseItem::fromSharedExpense(
            category ? category->name : fallback, category ? category->emoji : QStringLiteral("more_horiz"), expense)));
    }

    LedgerMonthData data;
    // The items are put in date order here, whereas the incomes keep the order the repository gave
    // them.
    data.items = sortedByDateDesc(items);
    data.incomes.reserve(incomes.value().size());
    for (const SharedIncome& income : incomes.value())
        data.incomes.append(std::make_shared<SharedLedgerIncomeEntry>(income, incomeNames));
    co_return Success<LedgerMonthData>{std::move(data)};
}

QCoro::Task<Result<void>> SharedLedgerMonthStore::deleteExpense(LedgerExpenseItemPtr item) {
    co_return co_await _expenses->deleteExpense(_groupId, item->localId(), SharedDeleteActivity::deleted);
}

// Answers how many expenses went. The stored expense is read first because the series id is taken
// from it and not from the list item; a missing or blank id falls through to the single delete.
QCoro::Task<Result<int>> SharedLedgerMonthStore::deleteInstallmentSeries(LedgerExpenseItemPtr item) {
    const Result<std::optional<SharedExpense>> stored = co_await _expenses->getById(_groupId, item->localId());
    if (stored.isSuccess() && stored.value()) {
        const QString series = stored.value()->installmentGroupId.value_or(QString()).trimmed();
        if (!series.isEmpty()) co_return co_await _expenses->deleteInstallmentSeries(_groupId, series);
    }
    const Result<void> single = co_await deleteExpense(item);
    if (single.isFailure()) co_return single.failure();
    co_return Success<int>{1};
}

QString SharedLedgerMonthStore::separateCategoryLabel() {
    return tr3(QStringLiteral("별도"), QStringLiteral("サブ"), QStringLiteral("Separate"));
}

// For example, 17 March 18:30 local time gives the start of 1 March.
QDateTime SharedLedgerMonthStore::ledgerAddInitialDateForMonth(const QDateTime& date) {
    return calendar::firstDayOfMonth(date.toLocalTime().date()).startOfDay();
}

LedgerRoute SharedLedgerMonthStore::addRoute(const QDateTime& month) const {
    return addRouteForDate(ledgerAddInitialDateForMonth(month));
}

// Takes the date as it stands, without moving it to the month's start; addRoute does that before
// calling here.
LedgerRoute SharedLedgerMonthStore::addRouteForDate(const QDateTime& date) const {
    return {QStringLiteral("/expense/add"),
            QVariantMap{{QStringLiteral("date"), date},
                        {QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(_groupId))}}};
}

// The path carries only the local id, so id 42 gives "/shared/expense/42".
QString SharedLedgerMonthStore::editRoute(const LedgerExpenseItem& item) const {
    return QStringLiteral("/shared/expense/") + QString::number(item.localId());
}

}  // namespace quillet
