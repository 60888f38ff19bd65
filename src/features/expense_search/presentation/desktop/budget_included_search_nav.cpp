/*
 * Turns a budget cycle or the current day into an /expense/search URL and pushes it on a
 * navigator. Both entry points read the clock once, settle the category ids, build the query and
 * push, in that order. A shared ledger uses the ids the caller passes; the personal ledger ignores
 * them and reads the stored period settings instead. An empty list and no list are treated alike:
 * the categoryIds parameter is left out.
 */
#include "features/expense_search/presentation/desktop/budget_included_search_nav.h"

#include "base/log.h"
#include "core/router/navigator.h"
#include "core/time/instant.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace quillet {

namespace {

const QString kSearchNavTag = QStringLiteral("BudgetIncludedSearchNav");

// Percent-encoding keeps a value inside its own parameter: ':' in a time becomes %3A, ',' between
// ids becomes %2C, and an '&' within an id cannot start a new parameter.
QString encoded(const QString& text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

// Local time without a zone, milliseconds included: what the search reads back.
QString isoLocal(const QDateTime& time) { return Instant::fromDateTime(time.toLocalTime()).toIso8601(); }

}  // namespace

std::optional<QStringList> BudgetIncludedSearchNav::loadIncludedCategoryIds(BudgetRepository& repository, const QDateTime& at) {
    const Result<QList<BudgetPeriodSettingsEntity>> rows = repository.getPeriodSettingsAsc();
    if (rows.isFailure()) {
        log::info(kSearchNavTag, QStringLiteral("getPeriodSettingsAsc failed → 전체 카테고리 폴백"));
        return std::nullopt;
    }
    const std::optional<BudgetPeriodSettingsEntity> settings = BudgetPeriodResolver::settingsAt(at, rows.value());
    // A period without a list of its own ends like a missing period: no filter.
    if (!settings || !settings->includedCategoryIds) return std::nullopt;
    return normalize(settings->includedCategoryIds);
}

std::optional<QStringList> BudgetIncludedSearchNav::normalize(const std::optional<QStringList>& categoryIds) {
    if (!categoryIds || categoryIds->isEmpty()) return std::nullopt;
    // Sorting a copy makes the URL independent of the order of the ids: "b,a" and "a,b" both end
    // up as a%2Cb.
    QStringList sorted = *categoryIds;
    sorted.sort();
    return sorted;
}

std::optional<QStringList> BudgetIncludedSearchNav::categoryIdsFor(ProviderContainer& container, const LedgerRef& ledger,
                                                                   const std::optional<QStringList>& given,
                                                                   const QDateTime& at) {
    // Returns before the budget repository is read, so `at` has no effect on a shared ledger.
    if (ledger.isShared()) return normalize(given);
    return loadIncludedCategoryIds(*container.read(budgetRepositoryProvider), at);
}

QString BudgetIncludedSearchNav::categoryAndLedgerQuery(const std::optional<QStringList>& categoryIds, const LedgerRef& ledger) {
    QString query;
    // The part starts with '&', so it has to follow a URL that already has a parameter, as both
    // builders ensure with autoFocus=false.
    if (categoryIds && !categoryIds->isEmpty())
        query += QStringLiteral("&categoryIds=") + encoded(categoryIds->join(QLatin1Char(',')));
    return query + ledgerSearchScopeQuery(ledger);
}

QString BudgetIncludedSearchNav::buildCycleSearchUrl(const BudgetCycle& cycle, const std::optional<QStringList>& categoryIds,
                                                     const LedgerRef& ledger, const QDateTime& now) {
    // The last millisecond of the local day, so that today's entries fall inside the range. On 10
    // March a cycle of 1 to 31 March ends at 10 March 23:59:59.999, while one that ended on 28
    // February keeps its own end.
    const QDateTime endOfToday(now.toLocalTime().date(), QTime(23, 59, 59, 999));
    // A running cycle is searched up to today: later days hold nothing yet.
    const QDateTime end = cycle.end < endOfToday ? cycle.end : endOfToday;
    return QStringLiteral("/expense/search?autoFocus=false&cycleStart=") + encoded(isoLocal(cycle.start)) +
           QStringLiteral("&cycleEnd=") + encoded(isoLocal(end)) + categoryAndLedgerQuery(categoryIds, ledger);
}

QString BudgetIncludedSearchNav::buildTodaySearchUrl(const std::optional<QStringList>& categoryIds, const LedgerRef& ledger,
                                                     const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    // Month and day are not padded: 5 March 2024 gives year=2024&month=3&day=5.
    return QStringLiteral("/expense/search?autoFocus=false&year=%1&month=%2&day=%3").arg(today.year()).arg(today.month()).arg(today.day()) +
           categoryAndLedgerQuery(categoryIds, ledger);
}

void BudgetIncludedSearchNav::push(QWidget* context, const QString& location) {
    Navigator* navigator = Navigator::of(context);
    // A widget outside any navigator falls back to the root one; with neither, the call does
    // nothing.
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    if (navigator) navigator->push(location);
}

QCoro::Task<> BudgetIncludedSearchNav::open(QWidget* context, ProviderContainer& container, BudgetCycle cycle,
                                            std::optional<QStringList> categoryIds, LedgerRef ledger) {
    QPointer<QWidget> alive(context);
    // The same reading picks the settings and bounds the range, so midnight passing in between
    // cannot make them disagree.
    const QDateTime now = Clock::current().now();
    // A past cycle counts the categories its budget included when it began.
    const QDateTime at = cycle.contains(now) ? now : cycle.start;
    const std::optional<QStringList> ids = categoryIdsFor(container, ledger, categoryIds, at);
    if (!alive) co_return;
    push(alive, buildCycleSearchUrl(cycle, ids, ledger, now));
}

QCoro::Task<> BudgetIncludedSearchNav::openToday(QWidget* context, ProviderContainer& container,
                                                 std::optional<QStringList> categoryIds, LedgerRef ledger) {
    QPointer<QWidget> alive(context);
    const QDateTime now = Clock::current().now();
    // Today needs no choice of moment: the settings in effect now are the ones that count.
    const std::optional<QStringList> ids = categoryIdsFor(container, ledger, categoryIds, now);
    if (!alive) co_return;
    push(alive, buildTodaySearchUrl(ids, ledger, now));
}

QCoro::Task<> openBasicBudgetSettings() {
    log::info(u"openBasicBudgetSettings", QStringLiteral("desktop: budget settings is mobile-only, tap ignored"));
    co_return;
}

}  // namespace quillet
