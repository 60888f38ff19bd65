/*
 * Answers questions about custom budgets by joining three stores: the budgets, their settings
 * history and the recorded expenses. A status takes the running period, the settings in force at
 * its start and one spending read that also covers the completed periods, from which the carry is
 * built. Edits write the budget first and then add a history row whose effective date decides
 * which periods the new settings reach. Inner helpers raise errors as exceptions, and the public
 * methods turn them into failures.
 */
#include "features/budget/domain/custom_budget_service.h"

#include "base/error.h"
#include "core/time/calendar.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "features/budget/domain/custom_budget_rollover_chain.h"
#include "features/budget/domain/custom_budget_spending_timeline.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/clock/clock.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace quillet {

namespace {

const QString kListFailed = QStringLiteral("커스텀 예산 조회 실패: ");
const QString kStatusFailed = QStringLiteral("커스텀 예산 현황 계산 실패: ");
const QString kRolloverFailed = QStringLiteral("이월 내역 조회 실패: ");
const QString kSpendingFailed = QStringLiteral("기간 지출 분해 조회 실패: ");
const QString kCreateFailed = QStringLiteral("커스텀 예산 생성 실패: ");
const QString kUpdateFailed = QStringLiteral("커스텀 예산 수정 실패: ");
const QString kDeleteFailed = QStringLiteral("커스텀 예산 삭제 실패: ");

QSet<QString> setOf(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// Order and duplicates do not matter: "a, b" equals "b, a, a", so reordering categories is not a
// settings change.
bool sameIds(const QStringList& a, const QStringList& b) { return setOf(a) == setOf(b); }

QDateTime endOfDayOf(const QDateTime& instant) { return calendar::endOfDay(instant.toLocalTime().date()); }

// These fields decide where period boundaries fall. The dates are compared as full instants, so
// another time on the same day counts as a change too.
bool scheduleChanged(const CustomBudgetEntity& before, const CustomBudgetEntity& after) {
    return before.periodType != after.periodType || before.startDate != after.startDate || before.endDate != after.endDate ||
           before.recurIntervalDays != after.recurIntervalDays;
}

bool settingsChanged(const CustomBudgetEntity& before, const CustomBudgetEntity& after) {
    return before.amount != after.amount || !sameIds(before.categoryIds, after.categoryIds) ||
           before.rolloverEnabled != after.rolloverEnabled;
}

}  // namespace

CustomBudgetService::CustomBudgetService(std::shared_ptr<ExpenseRepository> expenses) : _expenses(std::move(expenses)) {}

// Raises the failed result as an exception, so the status calculation can use the list directly
// and leave the handling to the public method that called it.
QList<BudgetSpendingEntry> CustomBudgetService::readSpending(const QDateTime& start, const QDateTime& end) {
    Result<QList<BudgetSpendingEntry>> spending = _expenses->getBudgetSpending(start, end);
    if (spending.isFailure()) throw Error(spending.message());
    return std::move(spending).value();
}

Result<QList<CustomBudgetEntity>> CustomBudgetService::getAllBudgets() {
    try {
        return Success<QList<CustomBudgetEntity>>{_budgets->getAll()};
    } catch (...) {
        return failureFromCurrent(kListFailed);
    }
}

std::optional<CustomBudgetStatusEntity> CustomBudgetService::computeStatus(const CustomBudgetEntity& budget, const QDateTime& at) {
    const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(at, budget);
    if (!current) return std::nullopt;
    const QList<CustomBudgetHistoryEntity> history = _history->getHistoryForBudget(budget.id);
    // Settings are taken at the period's start, not at `at`, so a row that takes effect with the
    // next period leaves the running one alone.
    const CustomBudgetHistoryEntity settings = CustomBudgetRolloverChain::settingsAt(history, budget, current->start);
    const QList<CustomBudgetPeriod> completed = CustomBudgetPeriodService::completedPeriodsBefore(at, budget);

    // One read from the oldest completed period through the running one serves both the carry and
    // the current spending.
    const QDateTime readFrom = completed.isEmpty() ? current->start : completed.first().start;
    const CustomBudgetSpendingTimeline spending(readSpending(readFrom, current->end));
    const CustomBudgetRolloverChain::Chain chain = CustomBudgetRolloverChain::build(completed, history, budget, spending);
    // Expenses dated after the end of the status day do not count yet.
    const QDateTime countedUntil = std::min(current->end, endOfDayOf(at));
    const qint64 used =
        spending.sum(current->start.toMSecsSinceEpoch(), countedUntil.toMSecsSinceEpoch(), setOf(settings.categoryIds));

    // The chain's last carry counts just when the running period itself has rollover on. With a
    // carry of 30 left by the previous period and rollover now off, the status shows 0.
    return CustomBudgetStatusEntity{budget,          current->start, current->end, settings.amount, settings.categoryIds,
                                    settings.rolloverEnabled ? chain.finalCarry : 0, used};
}

Result<QList<CustomBudgetStatusEntity>> CustomBudgetService::getActiveStatuses() {
    try {
        // The clock is read once, so all budgets in the list are judged at the same instant even
        // if midnight passes meanwhile. An error in one budget fails the whole list.
        const QDateTime now = Clock::current().now();
        QList<CustomBudgetStatusEntity> statuses;
        for (const CustomBudgetEntity& budget : _budgets->getAll()) {
            if (std::optional<CustomBudgetStatusEntity> status = computeStatus(budget, now)) statuses.append(std::move(*status));
        }
        return Success<QList<CustomBudgetStatusEntity>>{statuses};
    } catch (...) {
        return failureFromCurrent(kStatusFailed);
    }
}

Result<std::optional<CustomBudgetStatusEntity>> CustomBudgetService::getStatus(const QString& id, std::optional<QDateTime> now) {
    try {
        const std::optional<CustomBudgetEntity> budget = _budgets->getById(id);
        // An unknown id is a successful empty answer, not a failure.
        if (!budget) return Success<std::optional<CustomBudgetStatusEntity>>{std::nullopt};
        return Success<std::optional<CustomBudgetStatusEntity>>{computeStatus(*budget, now.value_or(Clock::current().now()))};
    } catch (...) {
        return failureFromCurrent(kStatusFailed);
    }
}

Result<QList<CustomBudgetRolloverEntry>> CustomBudgetService::getRolloverHistory(const QString& id) {
    try {
        const std::optional<CustomBudgetEntity> budget = _budgets->getById(id);
        if (!budget) return Success<QList<CustomBudgetRolloverEntry>>{{}};
        const QDateTime now = Clock::current().now();
        if (!CustomBudgetPeriodService::periodContaining(now, *budget)) return Success<QList<CustomBudgetRolloverEntry>>{{}};
        const QList<CustomBudgetPeriod> completed = CustomBudgetPeriodService::completedPeriodsBefore(now, *budget);
        // The read below takes the first and last period, which an empty list does not have. This
        // covers one-off budgets and those still in their first period.
        if (completed.isEmpty()) return Success<QList<CustomBudgetRolloverEntry>>{{}};
        const QList<CustomBudgetHistoryEntity> history = _history->getHistoryForBudget(id);
        // Ends with the last completed period, so the running period's expenses stay out of the
        // chain.
        Result<QList<BudgetSpendingEntry>> entries = _expenses->getBudgetSpending(completed.first().start, completed.last().end);
        if (entries.isFailure()) return Failure(entries.message());
        const CustomBudgetSpendingTimeline spending(std::move(entries).value());
        return Success<QList<CustomBudgetRolloverEntry>>{CustomBudgetRolloverChain::build(completed, history, *budget, spending).entries};
    } catch (...) {
        return failureFromCurrent(kRolloverFailed);
    }
}

Result<CustomBudgetPeriodSpending> CustomBudgetService::getPeriodSpending(const QStringList& categoryIds, const QDateTime& start,
                                                                          const QDateTime& end) {
    try {
        const Result<QList<BudgetSpendingEntry>> entries = _expenses->getBudgetSpending(start, end);
        if (entries.isFailure()) return Failure(entries.message());
        const qint64 fromMs = start.toMSecsSinceEpoch();
        // Expenses dated after today are left out. For a span that starts tomorrow the upper limit
        // falls below the lower one, and nothing is counted.
        const qint64 toMs = std::min(end, endOfDayOf(Clock::current().now())).toMSecsSinceEpoch();
        const QSet<QString> categories = setOf(categoryIds);
        QHash<QString, qint64> byCategory;
        QMap<QDate, qint64> byDay;
        qint64 total = 0;
        for (const BudgetSpendingEntry& entry : entries.value()) {
            // The repository reads whole days, so entries are checked again against the exact
            // ends, both inclusive.
            if (entry.dateMs < fromMs || entry.dateMs > toMs) continue;
            // An empty category list lets all entries through.
            if (!categories.isEmpty() && !categories.contains(entry.categoryId)) continue;
            byCategory[entry.categoryId] += entry.amount;
            // Grouped by local date; the map keeps its keys sorted, which gives the daily list its
            // oldest-first order.
            byDay[QDateTime::fromMSecsSinceEpoch(entry.dateMs).date()] += entry.amount;
            total += entry.amount;
        }
        CustomBudgetPeriodSpending spending;
        for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it) {
            // A category with 3000 of a total of 12000 gets 0.25. A total of zero or less gives 0
            // instead of a division without meaning.
            spending.categorySpends.append({it.key(), it.value(), total >= 1 ? double(it.value()) / double(total) : 0.0});
        }
        std::sort(spending.categorySpends.begin(), spending.categorySpends.end(),
                  [](const CustomBudgetCategorySpend& a, const CustomBudgetCategorySpend& b) {
                      // Equal amounts are ordered by category id, because the hash yields its
                      // entries in no fixed order and the list would otherwise vary between calls.
                      return a.amount != b.amount ? a.amount > b.amount : a.categoryId < b.categoryId;
                  });
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) spending.dailySpends.append({calendar::startOfDay(it.key()), it.value()});
        return Success<CustomBudgetPeriodSpending>{spending};
    } catch (...) {
        return failureFromCurrent(kSpendingFailed);
    }
}

// `id` and `createdAt` stay unset, which marks the entry as a new row; earlier rows are not
// touched.
void CustomBudgetService::saveHistory(const CustomBudgetEntity& budget, const QDateTime& effectiveFrom) {
    CustomBudgetHistoryEntity entry;
    entry.customBudgetId = budget.id;
    entry.amount = budget.amount;
    entry.categoryIds = budget.categoryIds;
    entry.rolloverEnabled = budget.rolloverEnabled;
    entry.effectiveFrom = effectiveFrom;
    _history->save(entry);
}

VoidResult CustomBudgetService::createBudget(const CustomBudgetEntity& budget) {
    try {
        _budgets->insert(budget);
        // The first row starts on the budget's first day, so the history covers all its periods
        // from the beginning.
        saveHistory(budget, CustomBudgetPeriodService::startOf(budget));
        return ok();
    } catch (...) {
        return failureFromCurrent(kCreateFailed);
    }
}

VoidResult CustomBudgetService::updateBudget(const CustomBudgetEntity& budget, CustomBudgetApplyMode mode) {
    try {
        const QDateTime now = Clock::current().now();
        // Must be read before the update below overwrites the stored values, since the comparisons
        // that follow need the old ones.
        const std::optional<CustomBudgetEntity> previous = _budgets->getById(budget.id);
        // A budget that is gone (deleted on another device meanwhile) stays
        // gone: writing its history or pushing it would bring it back.
        if (!previous || _budgets->update(budget) == 0) throw Error(QStringLiteral("커스텀 예산을 찾을 수 없습니다"));
        // Old rows begin on boundaries of the old schedule, so they are replaced by a single row
        // from the new start. The apply mode has no say here, and past periods are then judged by
        // the new settings.
        if (scheduleChanged(*previous, budget)) {
            _history->softDeleteAllForBudget(budget.id);
            saveHistory(budget, CustomBudgetPeriodService::startOf(budget));
            return ok();
        }
        // A change to other fields adds no history row.
        if (!settingsChanged(*previous, budget)) return ok();
        // One-off budgets keep this date, as they have just one period.
        QDateTime effectiveFrom = CustomBudgetPeriodService::startOf(budget);
        if (budget.periodType != CustomBudgetPeriodType::oneOff) {
            if (mode == CustomBudgetApplyMode::nextPeriod) {
                // For a monthly budget that began on 10 January, an edit on 20 May takes effect on
                // 10 June in this mode and on 10 May otherwise. Before the budget begins, both
                // modes give its start date.
                effectiveFrom = CustomBudgetPeriodService::nextPeriodStart(now, budget).value_or(effectiveFrom);
            } else if (const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(now, budget)) {
                effectiveFrom = current->start;
            }
        }
        // Two edits within one period can leave two rows with the same effective date; the one
        // written last wins when settings are looked up.
        saveHistory(budget, effectiveFrom);
        return ok();
    } catch (...) {
        return failureFromCurrent(kUpdateFailed);
    }
}

VoidResult CustomBudgetService::deleteBudget(const QString& id) {
    try {
        // The number of rows changed is not looked at, so a count of 0 also ends in success.
        _budgets->softDelete(id);
        return ok();
    } catch (...) {
        return failureFromCurrent(kDeleteFailed);
    }
}

}  // namespace quillet
