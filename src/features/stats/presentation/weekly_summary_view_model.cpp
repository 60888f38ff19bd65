/*
 * Turns week navigation and day taps into a single state variant and signals each change. Intents
 * enter through onIntent, directly or by send; those that move the week set _anchor first and then
 * run load. Taps and closes edit a copy of the loaded state and put it back whole through
 * setState. Two counters, one for loads and one for the sheet, are noted before a suspension and
 * compared after it, so outdated answers are dropped.
 */
#include "features/stats/presentation/weekly_summary_view_model.h"

#include "base/fire_and_forget.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "platform/clock/clock.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

WeeklySummaryViewModel::WeeklySummaryViewModel(std::shared_ptr<WeeklySummaryService> service, QObject* parent)
    : QObject(parent), _service(std::move(service)), _anchor(WeeklySummaryService::getWeekStart(Clock::current().now())) {
    fireAndForget(load(), QStringLiteral("WeeklySummaryViewModel"));
}

WeeklySummaryViewModel::~WeeklySummaryViewModel() = default;

void WeeklySummaryViewModel::setState(WeeklySummaryUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

void WeeklySummaryViewModel::send(const WeeklySummaryIntent& intent) {
    // onIntent takes its intent by value, so the coroutine keeps its own copy and the caller's
    // reference may end once send returns.
    fireAndForget(onIntent(intent), QStringLiteral("WeeklySummaryViewModel"));
}

bool WeeklySummaryViewModel::anchorWeekHasEnded() const {
    return WeeklySummaryService::getWeekEnd(_anchor) < Clock::current().now();
}

QCoro::Task<void> WeeklySummaryViewModel::onIntent(WeeklySummaryIntent intent) {
    if (std::holds_alternative<LoadWeeklySummary>(intent)) {
        co_await load();
    } else if (std::holds_alternative<NavigateToPreviousWeek>(intent)) {
        _anchor = WeeklySummaryService::stepWeeks(_anchor, -1);
        co_await load();
    } else if (std::holds_alternative<NavigateToNextWeek>(intent)) {
        // Checked afresh at the step, because canNavigateToNext in the state dates from the last
        // load.
        if (!anchorWeekHasEnded()) co_return;
        _anchor = WeeklySummaryService::stepWeeks(_anchor, 1);
        co_await load();
    } else if (const auto* week = std::get_if<NavigateToWeek>(&intent)) {
        _anchor = WeeklySummaryService::getWeekStart(week->date);
        co_await load();
    } else if (const auto* tap = std::get_if<TapDailyBar>(&intent)) {
        co_await openDay(tap->dayIndex, tap->date);
    } else if (std::holds_alternative<CloseDailyBottomSheet>(intent)) {
        const auto* loaded = std::get_if<WeeklySummaryLoaded>(&_state);
        if (!loaded) co_return;
        // Makes an openDay still waiting for expenses give up; its answer would otherwise open the
        // sheet again after the close.
        ++_sheetGeneration;
        WeeklySummaryLoaded closed = *loaded;
        closed.showDailyBottomSheet = false;
        closed.selectedDayIndex.reset();
        closed.selectedDayExpenses.reset();
        setState(std::move(closed));
    }
}

QCoro::Task<void> WeeklySummaryViewModel::load() {
    QPointer<WeeklySummaryViewModel> self(this);
    const quint64 generation = ++_loadGeneration;
    // Local copies hold through the suspension, while another intent may move _anchor or the view
    // model may be deleted.
    const QDateTime anchor = _anchor;
    const std::shared_ptr<WeeklySummaryService> service = _service;
    setState(WeeklySummaryLoading{});
    const Result<WeeklySummaryEntity> summary = co_await service->getWeeklySummary(anchor);
    // self comes first in the test, since _loadGeneration can be read only while the object lives.
    if (!self || generation != _loadGeneration) co_return;
    if (summary.isFailure()) {
        setState(WeeklySummaryError{summary.message()});
        co_return;
    }
    WeeklySummaryLoaded loaded;
    loaded.summary = summary.value();
    loaded.canNavigateToNext = anchorWeekHasEnded();
    setState(std::move(loaded));
}

QCoro::Task<void> WeeklySummaryViewModel::openDay(int dayIndex, QDateTime date) {
    if (!std::holds_alternative<WeeklySummaryLoaded>(_state)) co_return;
    QPointer<WeeklySummaryViewModel> self(this);
    // Read without raising it: opening a day starts no load, but a week change during the fetch
    // makes the numbers differ.
    const quint64 generation = _loadGeneration;
    const quint64 sheet = ++_sheetGeneration;
    const std::shared_ptr<WeeklySummaryService> service = _service;
    const Result<QList<Expense>> expenses = co_await service->getDailyExpenses(date);
    // A load or a later tap or close since then decides instead.
    if (!self || generation != _loadGeneration || sheet != _sheetGeneration) co_return;
    const auto* loaded = std::get_if<WeeklySummaryLoaded>(&_state);
    if (!loaded) co_return;
    WeeklySummaryLoaded opened = *loaded;
    opened.showDailyBottomSheet = true;
    opened.selectedDayIndex = dayIndex;
    // A failed fetch still opens the sheet, with an empty list.
    opened.selectedDayExpenses = expenses.isSuccess() ? expenses.value() : QList<Expense>{};
    setState(std::move(opened));
}

}  // namespace quillet
