/*
 * Closes finished calendar months by comparing the stored month key with the current one and
 * archiving each month in between. The key is written after the walk has succeeded, so an
 * exception on the way leaves it unchanged and the next check starts from the same month. That
 * repetition works because months that already have a row are skipped. The budget, the spending
 * and the category filter are all read for the month being closed, not for today.
 */
#include "features/dashboard/domain/month_transition_service.h"

#include "base/error.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/budget_repository.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <QRegularExpression>

namespace quillet {

namespace {

const QString kMonthTransitionServiceTag = QStringLiteral("MonthTransition");

}  // namespace

const Provider<MonthTransitionService> monthTransitionServiceProvider{
    [](Ref& ref) {
        const std::shared_ptr<ExpenseRepository> expenses = expenseRepositoryIfAvailable(ref);
        return std::make_shared<MonthTransitionService>(ref.watch(budgetRepositoryProvider), expenses,
                                                        ref.watch(sharedPreferencesProvider));
    },
    QStringLiteral("monthTransitionServiceProvider")};

MonthTransitionService::MonthTransitionService(std::shared_ptr<BudgetRepository> budgets,
                                               std::shared_ptr<ExpenseRepository> expenses,
                                               std::shared_ptr<Preferences> preferences)
    : _budgets(std::move(budgets)), _expenses(std::move(expenses)), _preferences(std::move(preferences)) {}

QString MonthTransitionService::toYearMonth(const QDate& date) {
    // The month is padded to two digits, which the parser requires: March 2025 becomes "2025-03".
    return QStringLiteral("%1-%2").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> MonthTransitionService::parseYearMonth(const QString& key) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4})-(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(key);
    if (!match.hasMatch()) return std::nullopt;
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    // The pattern alone would let "2025-13" or "0000-05" through, and those name no valid date.
    if (year < 1 || month < 1 || month > 12) return std::nullopt;
    return QDate(year, month, 1);
}

Result<int> MonthTransitionService::checkAndHandleMonthTransition() {
    try {
        const QDate today = Clock::current().now().date();
        const QString currentKey = toYearMonth(today);
        const std::optional<QString> stored = _preferences->getString(kLastCheckedMonthKey);
        // The usual case within a month: nothing is archived and nothing is written.
        if (stored == currentKey) return Success<int>{0};
        const std::optional<QDate> from = stored ? parseYearMonth(*stored) : std::nullopt;
        // Without a usable starting month there is no range to walk, so the current month is just
        // remembered and earlier months get no rows.
        if (!from) {
            // A key this program cannot read would fail every check for good;
            // it counts as a first start instead.
            if (stored) log::warning(kMonthTransitionServiceTag, QStringLiteral("unreadable last_checked_month \"%1\"; starting from %2").arg(*stored, currentKey));
            _preferences->setString(kLastCheckedMonthKey, currentKey);
            return Success<int>{0};
        }
        // Both ends are first days of a month, which the loop's comparison relies on.
        const int count = handleTransition(*from, calendar::firstDayOfMonth(today));
        // Storing the key before the walk would lose the remaining months if one of them threw.
        _preferences->setString(kLastCheckedMonthKey, currentKey);
        return Success<int>{count};
    } catch (...) {
        return Failure(QStringLiteral("월 전환 처리 실패: ") + describeException(std::current_exception()),
                       std::current_exception());
    }
}

// The current month is left out because it is still running: from January to March it walks
// January and February and returns 2. If the stored month lies after the current one, the loop
// does not run and the result is 0. Months that get no row are counted too.
int MonthTransitionService::handleTransition(QDate month, const QDate& current) {
    int count = 0;
    while (month < current) {
        archiveMonth(month.year(), month.month());
        ++count;
        month = month.addMonths(1);
    }
    return count;
}

void MonthTransitionService::archiveMonth(int year, int month) {
    // This check also makes a repeated walk harmless after an earlier one stopped halfway.
    if (_history->getByYearMonth(year, month)) return;  // an archived month is never overwritten
    const Result<qint64> budget = _budgets->getBudgetForMonth(year, month);
    // A month without a budget of at least 1 has nothing to be measured against and gets no row.
    if (budget.isFailure() || budget.value() < 1) return;

    const QDate first(year, month, 1);
    qint64 spent = 0;
    // The span is the calendar month from its first to its last day, whatever day the budget cycle
    // starts on. The category filter is the one in effect at the month's start, so a later change
    // of settings does not alter the result.
    if (_expenses) {
        const Result<qint64> sum =
            _expenses->sumBudgetSpending(calendar::startOfDay(first), calendar::endOfDay(calendar::lastDayOfMonth(first)),
                                         resolveIncludedCategoryIdsAt(*_budgets, calendar::startOfDay(first)));
        // Archiving "nothing spent" for a month that could not be read would
        // be wrong for good; failing leaves the month to the next check.
        if (sum.isFailure()) throw Error(sum.message());
        spent = sum.value();
    }
    const MonthlyBudgetHistory history = MonthlyBudgetHistory::closing(year, month, budget.value(), spent);
    _history->save(history);
    log::info(kMonthTransitionServiceTag, QStringLiteral("archived ") + history.toString());
}

}  // namespace quillet
