/*
 * Keeps the calendar tab's month and day state in step with the providers by subscribing to them
 * and copying each result into members. Month data, month incomes, day lists and category names
 * arrive separately, and their callbacks store the value before emitting a signal. Changing the
 * month or day replaces the subscriptions that depend on it. A deletion does not edit the lists:
 * it raises the data version, whose listener invalidates the providers. The getters then work from
 * the stored copies.
 */
#include "features/calendar/presentation/calendar_tab_controller.h"

#include "core/rounding.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/calendar/presentation/calendar_tab_texts.h"
#include "features/income/data/income_day_providers.h"
#include "platform/clock/clock.h"

#include <QSet>

namespace quillet {

CalendarTabController::CalendarTabController(ProviderContainer& container, DeleteExpense deleteExpense, QObject* parent)
    : QObject(parent), _container(container), _deleteExpense(std::move(deleteExpense)) {
    if (!_deleteExpense) {
        // Holds the container by reference, as the controller itself does, so the container must
        // outlive both.
        _deleteExpense = [&container](qint64 id) { return container.read(expenseRepositoryProvider)->remove(id); };
    }
    // The current month at first (selectedMonthProvider starts there too).
    _displayedMonth = calendar::firstDayOfMonth(container.read(selectedMonthProvider).date());
    // Read before listening, so that the first notification is compared with the version at
    // construction.
    _knownVersion = container.read(expenseDataVersionProvider);

    container.listen(expenseDataVersionProvider, this, [this](const int& version) {
        // Only a higher version reloads; an equal or lower one is just recorded as the new base
        // for comparison.
        const bool rose = version > _knownVersion;
        _knownVersion = version;
        if (!rose) return;
        _container.invalidate(calendarDataProvider);
        _container.invalidate(dateExpensesProvider);
    });
    // The expenses tab's month selector writes the same month: follow it,
    // keeping the selected day.
    container.listen(selectedMonthProvider, this, [this](const QDateTime& month) {
        const QDate first = calendar::firstDayOfMonth(month.date());
        // Also stops an echo: changeMonth() has already set the displayed month when it writes the
        // provider, so its own write does nothing here.
        if (first != _displayedMonth) setDisplayedMonth(first);
    });
    container.listen(
        calendarDataProvider, this,
        [this](const AsyncValue<CalendarMonthData>& data) {
            // Stored even if it belongs to another month; gridView() and the cell builder compare
            // months before using it.
            _monthData = data;
            Q_EMIT monthChanged();
        },
        /*fireImmediately=*/true);
    listenMonthIncomes();
}

void CalendarTabController::setDisplayedMonth(const QDate& month) {
    _displayedMonth = month;
    listenMonthIncomes();
    Q_EMIT monthChanged();
}

void CalendarTabController::changeMonth(int delta) {
    // The sum can leave 1 to 12, for example 12 + 1 = 13, and normalizedDate must carry it into
    // the next year.
    const QDate month = calendar::normalizedDate(_displayedMonth.year(), _displayedMonth.month() + delta, 1);
    // Cleared before listenDay(), which then drops the old day's subscriptions and lists instead
    // of subscribing again.
    _selectedDay.reset();
    listenDay();
    setDisplayedMonth(month);
    Q_EMIT dayChanged();
    // Written last, once the displayed month is set, so that the listener in the constructor finds
    // nothing left to change.
    _container.setState(selectedMonthProvider, calendar::startOfDay(month));
}

void CalendarTabController::selectDay(const QDate& day) {
    if (_selectedDay == day) return;
    _selectedDay = day;
    listenDay();
    Q_EMIT dayChanged();
    Q_EMIT monthChanged();  // the selection ring moves
}

bool CalendarTabController::deleteExpense(qint64 id) {
    const Result<void> deleted = _deleteExpense(id);
    // Returning before the version is raised leaves the month and day lists as they were.
    if (deleted.isFailure()) return false;
    // The data version's listener above reloads the month and every day list.
    notifyExpenseDataChanged(_container);
    return true;
}

void CalendarTabController::listenMonthIncomes() {
    // Cancelled first so that a late result for the previous month cannot fill the sums of the new
    // one.
    _monthIncomes.cancel();
    _incomeSums.clear();
    _monthIncomes = _container.listen(
        monthlyIncomesByDayProvider(_displayedMonth), this,
        [this](const AsyncValue<QMap<QDate, QList<Income>>>& incomes) {
            QMap<QDate, qint64> sums;
            if (incomes.hasValue()) {
                for (auto it = incomes->cbegin(); it != incomes->cend(); ++it) {
                    double sum = 0;
                    for (const Income& income : it.value()) sum += income.amount;
                    // Rounds once per day, after adding: 0.5 + 0.5 gives 1, where rounding each
                    // income first would give 2.
                    sums.insert(it.key(), roundHalfAwayFromZero(sum));
                }
            }
            // Sums were emptied above, so a month without incomes emits nothing here;
            // setDisplayedMonth() emits on its own.
            if (sums == _incomeSums) return;
            _incomeSums = std::move(sums);
            Q_EMIT monthChanged();
        },
        /*fireImmediately=*/true);
}

void CalendarTabController::listenDay() {
    _dayExpensesSubscription.cancel();
    _dayIncomesSubscription.cancel();
    // States and lists are both reset, so nothing of the previous day shows while the new one
    // loads.
    _dayExpensesState = {};
    _dayIncomesState = {};
    _dayExpenses.clear();
    _dayIncomes.clear();
    if (!_selectedDay) {
        // With the incomes now empty, this cancels the name subscriptions left from the previous
        // day.
        listenIncomeCategoryNames();
        return;
    }
    _dayExpensesSubscription = _container.listen(
        dateExpensesProvider(*_selectedDay), this,
        [this](const AsyncValue<QList<Expense>>& expenses) {
            _dayExpensesState = expenses;
            _dayExpenses = expenses.valueOr({});
            Q_EMIT dayChanged();
        },
        /*fireImmediately=*/true);
    _dayIncomesSubscription = _container.listen(
        dateIncomesProvider(*_selectedDay), this,
        [this](const AsyncValue<QList<Income>>& incomes) {
            _dayIncomesState = incomes;
            _dayIncomes = incomes.valueOr({});
            // Runs before dayChanged, so that the names for the new incomes are already in the map
            // when the card redraws.
            listenIncomeCategoryNames();
            Q_EMIT dayChanged();
        },
        /*fireImmediately=*/true);
}

void CalendarTabController::listenIncomeCategoryNames() {
    QSet<QString> ids;
    // Incomes without a category share the empty key, which is turned back into nullopt for the
    // provider below.
    for (const Income& income : _dayIncomes) ids.insert(income.categoryId.value_or(QString()));
    // An unchanged set of categories keeps its subscriptions, so reloading the same day does not
    // fetch or blank the names again.
    if (ids == QSet<QString>(_incomeCategoryNames.keyBegin(), _incomeCategoryNames.keyEnd())) return;
    for (Subscription& subscription : _nameSubscriptions) subscription.cancel();
    _nameSubscriptions.clear();
    _incomeCategoryNames.clear();
    for (const QString& id : ids) {
        const std::optional<QString> key = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        _nameSubscriptions.push_back(_container.listen(
            incomeCategoryNameProvider(key), this,
            [this, id](const AsyncValue<std::optional<QString>>& name) {
                _incomeCategoryNames.insert(id, name);
                Q_EMIT dayChanged();
            },
            /*fireImmediately=*/false));
        // Takes the current state directly instead of firing the listener at once, which would
        // emit dayChanged for each category in the middle of the rebuild.
        _incomeCategoryNames.insert(id, _container.read(incomeCategoryNameProvider(key)));
    }
}

// A null date never equals the displayed month, so having no data counts as another month.
QDate CalendarTabController::monthOfData() const { return _monthData.hasValue() ? _monthData->month : QDate(); }

CalendarTabController::GridView CalendarTabController::gridView() const {
    const bool sameMonth = monthOfData() == _displayedMonth;
    // Loading is tested before the error, so a retry after a failure shows the ring, or the cells
    // if data of this month is still held.
    if (_monthData.isLoading) return sameMonth ? GridView::cells : GridView::loading;
    if (_monthData.hasError()) return GridView::failed;
    return GridView::cells;
}

QList<CalendarCell> CalendarTabController::cells() const {
    const CalendarMonthData* data = _monthData.hasValue() && gridView() == GridView::cells ? &*_monthData : nullptr;
    // Today is read on each call, so after midnight the next call moves the today and future
    // flags.
    return calendarCellsOf(_displayedMonth, data, _incomeSums, _selectedDay, Clock::current().today());
}

bool CalendarTabController::legendShowsBudget() const {
    if (gridView() == GridView::failed || !_monthData.hasValue()) return false;
    return calendarLegendShowsBudget(_displayedMonth, &*_monthData);
}

bool CalendarTabController::dayListsReady() const {
    // A load that ended in failure also counts as ready; only a load still running with no earlier
    // value holds the card back.
    const auto ready = [](const auto& state) { return !state.isLoading || state.hasValue(); };
    return ready(_dayExpensesState) && ready(_dayIncomesState);
}

qint64 CalendarTabController::dayExpenseSum() const {
    double sum = 0;
    for (const Expense& expense : _dayExpenses) sum += expense.amount;
    // The cast cuts the total, not each amount: 600.4 + 600.3 = 1200.7 gives 1200, where the
    // income sum would give 1201.
    return qint64(sum);
}

qint64 CalendarTabController::dayIncomeSum() const {
    double sum = 0;
    for (const Income& income : _dayIncomes) sum += income.amount;
    return roundHalfAwayFromZero(sum);
}

QString CalendarTabController::incomeCategoryName(const std::optional<QString>& categoryId) const {
    const auto it = _incomeCategoryNames.constFind(categoryId.value_or(QString()));
    if (it == _incomeCategoryNames.constEnd() || it->isFirstLoad()) return {};
    // Two layers are checked: whether the load has a value, and whether that value holds a name. A
    // loaded but missing or empty name falls through to the "Other" text.
    if (it->hasValue() && it->value->has_value() && !(*it->value)->isEmpty()) return **it->value;
    return calendar_text::otherIncomeCategory.current();
}

}  // namespace quillet
