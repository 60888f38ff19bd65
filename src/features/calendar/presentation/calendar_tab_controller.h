#pragma once

#include "base/result.h"
#include "features/dashboard/domain/calendar_month_data.h"
#include "features/calendar/presentation/calendar_grid_cells.h"
#include "models/expense.h"
#include "models/income.h"
#include "platform/state/async_value.h"
#include "platform/state/provider_container.h"

#include <QDate>
#include <QMap>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace quillet {

// The state of the calendar tab without its widgets: the displayed month and
// the selected day, the month's budget data and incomes, and the selected
// day's expenses and incomes, each kept from the provider that serves it.
// `monthChanged` tells the month card to draw again, `dayChanged` the day
// card; nothing is read when they paint.
class CalendarTabController : public QObject {
    Q_OBJECT
public:
    // Deletes one expense; the personal repository unless a test gives another.
    using DeleteExpense = std::function<Result<void>(qint64 id)>;

    explicit CalendarTabController(ProviderContainer& container, DeleteExpense deleteExpense = {}, QObject* parent = nullptr);

    const QDate& displayedMonth() const { return _displayedMonth; }
    const std::optional<QDate>& selectedDay() const { return _selectedDay; }

    // What the grid area shows: a progress ring while a newly chosen month
    // loads, the failure text, or the cells (a refresh of the same month
    // keeps the previous data until the new data arrives).
    enum class GridView { loading, failed, cells };
    GridView gridView() const;
    const AsyncValue<CalendarMonthData>& monthData() const { return _monthData; }
    QList<CalendarCell> cells() const;
    bool legendShowsBudget() const;
    const QMap<QDate, qint64>& incomeSums() const { return _incomeSums; }

    // The day card (meaningful with a selected day).
    bool dayListsReady() const;
    const QList<Expense>& dayExpenses() const { return _dayExpenses; }
    const QList<Income>& dayIncomes() const { return _dayIncomes; }
    qint64 dayExpenseSum() const;  // fractions dropped
    qint64 dayIncomeSum() const;   // rounded
    // Empty while the name loads; the language's "Other" when there is none.
    QString incomeCategoryName(const std::optional<QString>& categoryId) const;

    // The header buttons: the month `delta` months away; clears the selected day.
    void changeMonth(int delta);
    void selectDay(const QDate& day);
    // After the user confirmed: deletes and, on success, signals the data
    // change, which reloads the cell and the day list. False on failure
    // (nothing reloads).
    bool deleteExpense(qint64 id);

Q_SIGNALS:
    void monthChanged();
    void dayChanged();

private:
    void setDisplayedMonth(const QDate& month);
    void listenMonthIncomes();
    void listenDay();
    void listenIncomeCategoryNames();
    QDate monthOfData() const;

    ProviderContainer& _container;
    DeleteExpense _deleteExpense;
    QDate _displayedMonth;
    std::optional<QDate> _selectedDay;
    int _knownVersion = 0;

    AsyncValue<CalendarMonthData> _monthData;
    QMap<QDate, qint64> _incomeSums;
    Subscription _monthIncomes;

    AsyncValue<QList<Expense>> _dayExpensesState;
    AsyncValue<QList<Income>> _dayIncomesState;
    QList<Expense> _dayExpenses;
    QList<Income> _dayIncomes;
    Subscription _dayExpensesSubscription;
    Subscription _dayIncomesSubscription;
    QMap<QString, AsyncValue<std::optional<QString>>> _incomeCategoryNames;
    std::vector<Subscription> _nameSubscriptions;
};

}  // namespace quillet
