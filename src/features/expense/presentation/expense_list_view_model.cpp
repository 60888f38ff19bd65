/*
 * Loads one week of ledger expenses and turns it into a list state of day groups, each with its
 * totals and a daily budget. A load awaits the categories, then in one uninterrupted run reads
 * cycles and settings, the spending before the week and the week's rows, and fills the per-day
 * spending and budget caches. The weekly state is built from those caches last, so the order of
 * the steps in load() matters. A failed category or expense read ends in an error state, while
 * failed budget reads only make the budget figures fall back. Every change of state goes through
 * setState(), which signals it.
 */
#include "features/expense/presentation/expense_list_view_model.h"

#include "base/fire_and_forget.h"
#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/daily_limit_formula.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/linked_expense_records.h"
#include "models/ledger_sort.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// The local calendar day of the timestamp, in the same zone startOfDay() uses, so day keys and
// week bounds agree.
QDate dayOf(const Expense& expense) { return QDateTime::fromMSecsSinceEpoch(expense.date).date(); }
QString monthKeyOf(const QDate& day) { return expenseMonthKey(day.year(), day.month()); }

// Today minus (weekday mod 7) days: the week starts on Sunday.
QDate weekStartOf(const QDate& day) { return day.addDays(-(day.dayOfWeek() % 7)); }

}  // namespace

const StateProvider<QDateTime> selectedWeekProvider{[](Ref&) { return weekStartOf(Clock::current().today()).startOfDay(); },
                                                    QStringLiteral("selectedWeekProvider")};

const Provider<ExpenseListViewModel> expenseListViewModelProvider{
    [](Ref& ref) {
        const QDateTime week = ref.read(selectedWeekProvider);
        return std::make_shared<ExpenseListViewModel>(ref.watch(expenseRepositoryProvider), ref.watch(budgetRepositoryProvider), week);
    },
    QStringLiteral("expenseListViewModelProvider")};

// An empty loader is replaced by the category service, so load() can call _loadCategories without
// a check. A QCoro task runs at once up to its first suspension, so the first part of the load
// happens inside the constructor, before anyone can connect to stateChanged; a new owner should
// read state() as well as listen.
ExpenseListViewModel::ExpenseListViewModel(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<BudgetRepository> budgets,
                                           QDateTime selectedWeek, CategoryLoader loadCategories, QObject* parent)
    : QObject(parent),
      _expenses(std::move(expenses)),
      _budgets(std::move(budgets)),
      _loadCategories(loadCategories ? std::move(loadCategories) : CategoryLoader([] { return CategoryService::instance().getCategories(); })),
      _selectedWeek(selectedWeek.date()) {
    fireAndForget(load(true), QStringLiteral("ExpenseList"));
}

// A refresh passes false, so the shown state stays until load() sets the next one, which may be an
// error.
QCoro::Task<void> ExpenseListViewModel::onIntent(ExpenseListIntent intent) {
    co_await load(std::holds_alternative<LoadExpenses>(intent));
}

QCoro::Task<void> ExpenseListViewModel::load(bool showLoading) {
    // The view model can be destroyed while the load is suspended, so members may be touched after
    // the co_await only once this pointer has been checked.
    const QPointer<ExpenseListViewModel> self(this);
    if (showLoading) setState(ExpenseListLoading{});
    QString categoryError;
    try {
        // The result goes into a local first: writing straight to _categories would touch the
        // member before the check that the object still exists.
        QList<Category> categories = co_await _loadCategories();
        if (!self) co_return;
        _categories = std::move(categories);
    } catch (...) {
        categoryError = describeException(std::current_exception());
    }
    // The catch path arrives here without having checked the pointer, so the check is needed again
    // before setState().
    if (!self) co_return;
    // A failed category read ends the load with its message rather than
    // leaving the list in its loading state.
    if (!categoryError.isEmpty()) {
        setState(ExpenseListError{categoryError});
        co_return;
    }

    // Must come before firstDayInReach(), which looks at the cycles, and before the spending
    // cache, which looks at the settings.
    loadBudgetInfo();
    // Only the periods the week's days fall in are read: what the week shows
    // depends on nothing older, and a ledger of years would freeze the window.
    // The days before the week give only their sums, so they are read as
    // day spending; the week's own rows are read whole.
    const QDate from = firstDayInReach();
    // Without cycles, the week of Sunday 31 March 2024 still reaches back to 1 March, because its
    // Sunday belongs to March; 1 to 30 March are then read as day spending.
    const QDate lastDay = _selectedWeek.addDays(6);
    // Starts as an empty success, so a week that begins on the first day in reach passes the
    // failure check and adds no earlier spending.
    Result<QList<DaySpendingEntry>> before = Success<QList<DaySpendingEntry>>{{}};
    if (from < _selectedWeek) before = _expenses->getDaySpending(from.startOfDay(), _selectedWeek.addDays(-1).startOfDay());
    if (before.isFailure()) {
        setState(ExpenseListError{before.message()});
        co_return;
    }
    const Result<QList<Expense>> read = _expenses->getByDateRange(_selectedWeek.startOfDay(), lastDay.startOfDay());
    if (read.isFailure()) {
        setState(ExpenseListError{read.message()});
        co_return;
    }
    _expensesInReach = read.value();
    // Raised only after both expense reads succeeded and before the state is built, so a loaded
    // state carries the number of the data it shows.
    ++_dataVersion;
    buildDailySpentCache(before.value());
    loadMonthlyBudgets();
    buildWeeklyState();
}

void ExpenseListViewModel::loadBudgetInfo() {
    // The cycles a day of the week lies in are the list's cycles that overlap the week.
    const Result<QList<BudgetCycle>> cycles = _budgets->listCyclesOverlapping(
        Clock::current().now(), _selectedWeek.startOfDay(), calendar::endOfDay(_selectedWeek.addDays(6)));
    // On failure the cycles of the last successful read stay; on a first load that is none, and
    // the days fall back to calendar months.
    if (cycles.isSuccess()) _cycles = cycles.value();
    const Result<QList<BudgetPeriodSettingsEntity>> settings = _budgets->getPeriodSettingsAsc();
    _periodSettings = BudgetPeriodSettingsTimeline(settings.isSuccess() ? settings.value() : QList<BudgetPeriodSettingsEntity>{});
    // The cached answers came from the previous timeline and would hide changed settings.
    _settingsByDay.clear();
}

// Days without settings are cached too, as nullopt, so a miss in the timeline is looked up once
// per load.
std::optional<BudgetPeriodSettingsEntity> ExpenseListViewModel::settingsOn(const QDate& day) {
    const auto cached = _settingsByDay.constFind(day);
    if (cached != _settingsByDay.cend()) return *cached;
    const std::optional<BudgetPeriodSettingsEntity> settings = _periodSettings.settingsAt(day.startOfDay());
    _settingsByDay.insert(day, settings);
    return settings;
}

// The exclusion flag wins over the category. A missing or empty category list means no
// restriction, so all categories count.
bool ExpenseListViewModel::countsInBudget(bool excluded, const QString& categoryId, const QDate& day) {
    if (excluded) return false;
    const std::optional<BudgetPeriodSettingsEntity> settings = settingsOn(day);
    const bool restricted = settings && settings->includedCategoryIds && !settings->includedCategoryIds->isEmpty();
    return !restricted || settings->includedCategoryIds->contains(categoryId);
}

QDate ExpenseListViewModel::periodStartOf(const QDate& day) const {
    if (const std::optional<BudgetCycle> cycle = cycleOn(day)) return cycle->start.date();
    return QDate(day.year(), day.month(), 1);
}

// All seven days have to be asked. With a single cycle from 5 to 11 March and a week starting on
// 10 March, the Sunday gives 5 March, but the 12th lies in no cycle and gives 1 March.
QDate ExpenseListViewModel::firstDayInReach() const {
    QDate first = _selectedWeek;
    for (int offset = 0; offset < 7; ++offset) first = std::min(first, periodStartOf(_selectedWeek.addDays(offset)));
    return first;
}

// Each amount is rounded before it is added: two amounts of 10.4 count as 20, while rounding their
// sum would give 21. The earlier read ends the day before the week starts, so the two loops fill
// different days.
void ExpenseListViewModel::buildDailySpentCache(const QList<DaySpendingEntry>& beforeWeek) {
    _spentByDay.clear();
    for (const DaySpendingEntry& entry : beforeWeek) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(entry.dateMs).date();
        if (countsInBudget(entry.isExcludedFromBudget, entry.categoryId, day)) _spentByDay[day] += roundHalfAwayFromZero(entry.amount);
    }
    for (const Expense& expense : _expensesInReach) {
        const QDate day = dayOf(expense);
        if (countsInBudget(expense.isExcludedFromBudget, expense.categoryId, day))
            _spentByDay[day] += roundHalfAwayFromZero(expense.amount);
    }
}

void ExpenseListViewModel::loadMonthlyBudgets() {
    _monthBudgets.clear();
    _cycleBudgets.clear();
    // The budgets a day of the week can ask for: its cycle's, and the month
    // of the cycle's start or of the day. A month's budget is known for the
    // current month and for months that hold an expense, as when every
    // month of the ledger was asked.
    const QDateTime now = Clock::current().now();
    const QDate currentMonth(now.date().year(), now.date().month(), 1);
    QList<BudgetCycle> cycles;
    QList<QDate> months;
    for (int offset = 0; offset < 7; ++offset) {
        const QDate day = _selectedWeek.addDays(offset);
        const std::optional<BudgetCycle> cycle = cycleOn(day);
        if (cycle && !cycles.contains(*cycle)) cycles.append(*cycle);
        // Has to match the month budgetOn() falls back to: in a cycle from 25 March to 24 April, 2
        // April asks for March's budget.
        const QDate monthDay = cycle ? cycle->start.date() : day;
        const QDate month(monthDay.year(), monthDay.month(), 1);
        if (!months.contains(month)) months.append(month);
    }
    for (const BudgetCycle& cycle : cycles) {
        const Result<qint64> budget = _budgets->getBudgetForCycle(cycle, now);
        // A failed read leaves no entry, which sends budgetOn() on to the month's budget.
        if (budget.isSuccess()) _cycleBudgets.insert(cycle.cycleId(), budget.value());
    }
    for (const QDate& month : months) {
        if (month != currentMonth) {
            const Result<bool> used = _expenses->hasExpensesInRange(month.startOfDay(), calendar::lastDayOfMonth(month).startOfDay());
            // A failed check is treated like a month without expenses: no entry, so its budget
            // reads as 0.
            if (!used.isSuccess() || !used.value()) continue;
        }
        const Result<qint64> budget = _budgets->getBudgetForMonth(month.year(), month.month());
        if (budget.isSuccess()) _monthBudgets.insert(monthKeyOf(month), budget.value());
    }
}

// Both end days belong to the cycle. With cycles from 1 to 31 March and from 15 March to 14 April,
// 20 March belongs to the second.
std::optional<BudgetCycle> ExpenseListViewModel::cycleOn(const QDate& day) const {
    std::optional<BudgetCycle> found;
    for (const BudgetCycle& cycle : _cycles) {
        if (cycle.start.date() > day || cycle.end.date() < day) continue;
        // The cycle that began last wins; of equal starts the first listed stays.
        if (!found || cycle.start > found->start) found = cycle;
    }
    return found;
}

// Tries the cycle's own budget, then the budget of the month the cycle starts in, then 0. A stored
// cycle budget of 0 is returned as it is, without trying the month.
qint64 ExpenseListViewModel::budgetOn(const QDate& day) const {
    if (const std::optional<BudgetCycle> cycle = cycleOn(day)) {
        const auto byCycle = _cycleBudgets.constFind(cycle->cycleId());
        if (byCycle != _cycleBudgets.cend()) return *byCycle;
        return _monthBudgets.value(monthKeyOf(cycle->start.date()), 0);
    }
    return _monthBudgets.value(monthKeyOf(day), 0);
}

// Days without an entry add 0, and equal bounds give 0, as on the first day of a period.
qint64 ExpenseListViewModel::spentBetween(const QDate& first, const QDate& end) const {
    qint64 spent = 0;
    for (QDate day = first; day < end; day = day.addDays(1)) spent += _spentByDay.value(day, 0);
    return spent;
}

qint64 ExpenseListViewModel::dailyBudgetOn(const QDate& day) {
    const qint64 budget = budgetOn(day);
    // A budget of 0 also stands for one that is not known; either way the day gets 0 and the
    // formula is not asked.
    if (budget < 1) return 0;
    const std::optional<BudgetPeriodSettingsEntity> settings = settingsOn(day);
    const std::optional<qint64> seed = settings ? settings->dailySeedAmount : std::nullopt;
    const bool dailyMode = seed && *seed >= 1;
    const bool cumulative = settings && settings->isCumulativeMode();

    int periodDays = 0;
    int remainingDays = 0;
    qint64 spentBefore = 0;
    if (const std::optional<BudgetCycle> cycle = cycleOn(day)) {
        const QDate start = cycle->start.date();
        periodDays = cycle->totalDays();
        // The day itself counts as remaining: in a 30-day cycle that starts on the 10th, the 12th
        // has 30 - 2 = 28 days left.
        remainingDays = periodDays - int(start.daysTo(day));
        spentBefore = spentBetween(start, day);
    } else {
        periodDays = day.daysInMonth();
        // Also includes the day itself: the 5th of a 31-day month has 31 - 5 + 1 = 27 days left.
        remainingDays = periodDays - day.day() + 1;
        spentBefore = spentBetween(QDate(day.year(), day.month(), 1), day);
    }
    const qint64 limit = DailyLimitFormula::computeBaseDailyLimit(budget, seed, periodDays, cumulative, dailyMode, remainingDays, spentBefore);
    // A negative limit is shown as 0.
    return std::max<qint64>(0, limit);
}

void ExpenseListViewModel::buildWeeklyState() {
    QList<QDate> days;
    for (int offset = 0; offset < 7; ++offset) days.append(_selectedWeek.addDays(offset));
    const qint64 weekStart = days.first().startOfDay().toMSecsSinceEpoch();
    // Midnight after the last day, itself outside the week. It is taken from the calendar because
    // a week with a clock change is not 168 hours long.
    const qint64 weekEnd = days.last().addDays(1).startOfDay().toMSecsSinceEpoch();

    // The week's rows in order as places in the rows read, so that each row
    // is copied once, into its day's group. Sorting the places compares the
    // same rows in the same order as sorting the rows, so ties end alike.
    const QList<Expense>& rows = _expensesInReach;
    std::vector<qsizetype> week;
    week.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Expense& expense = rows[i];
        if (expense.date < weekStart || expense.date >= weekEnd) continue;
        if (!_selectedCategoryIds.isEmpty() && !_selectedCategoryIds.contains(expense.categoryId)) continue;
        week.push_back(i);
    }
    std::sort(week.begin(), week.end(),
              [&rows](qsizetype a, qsizetype b) { return compareExpenseByDateDesc(rows[a], rows[b]) < 0; });

    WeeklyDayDataMap dayData;
    QHash<QDate, QList<Expense>> byDay;
    // Filled for all seven days, including the future ones that get no group below.
    for (const QDate& day : days) dayData.insert(day.startOfDay(), WeeklyDayData{day.startOfDay(), budgetOn(day) >= 1});
    // Appending in sorted order keeps that order within each day.
    for (const qsizetype i : week) byDay[dayOf(rows[i])].append(rows[i]);

    const QDate today = Clock::current().today();
    QList<ExpenseGroup> groups;
    bool anyExpense = false;
    // Runs from the last day to the first, so the newest day leads the list. Empty days up to
    // today keep their group; empty future days are skipped.
    for (auto day = days.crbegin(); day != days.crend(); ++day) {
        const QList<Expense> expenses = byDay.value(*day);
        if (*day > today && expenses.isEmpty()) continue;
        ExpenseGroup group{day->startOfDay(), expenses};
        for (const Expense& expense : expenses) {
            // An excluded row stays in the group's list but adds to neither sum. If the settings
            // include only food, a food row of 30 and a travel row of 20 give a total of 50 and a
            // budget amount of 30.
            if (expense.isExcludedFromBudget) continue;
            group.totalAmount += expense.amount;
            if (countsInBudget(expense.isExcludedFromBudget, expense.categoryId, *day)) group.budgetAmount += expense.amount;
        }
        group.rarivOrazuv = dailyBudgetOn(*day);
        anyExpense = anyExpense || !expenses.isEmpty();
        groups.append(group);
    }

    // The flag decides, not the number of groups, since past days without expenses have groups
    // too.
    if (anyExpense) {
        ExpenseListLoaded loaded;
        loaded.expenseGroups = groups;
        loaded.selectedCategoryIds = _selectedCategoryIds;
        loaded.availableCategories = _categories;
        loaded.selectedWeek = _selectedWeek.startOfDay();
        loaded.weeklyDayData = dayData;
        loaded.dataVersion = _dataVersion;
        setState(loaded);
        return;
    }
    ExpenseListEmpty empty;
    empty.hasActiveFilters = !_selectedCategoryIds.isEmpty();
    empty.availableCategories = _categories;
    empty.weeklyDayData = dayData;
    setState(empty);
}

void ExpenseListViewModel::setState(ExpenseListUiState state) {
    // Stored before the signal, so a slot that calls state() gets the new value.
    _state = std::move(state);
    Q_EMIT stateChanged();
}

}  // namespace quillet
