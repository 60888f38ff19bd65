#include "features/budget/presentation/budget_report_links.h"

#include "core/time/instant.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/stats/presentation/cycle_label_helper.h"

#include <QUrl>

namespace quillet {

namespace {

QString encoded(const QString& value) { return QString::fromUtf8(QUrl::toPercentEncoding(value)); }

QString joinedIds(const QStringList& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (const QString& id : ids) parts << encoded(id);
    return parts.join(QLatin1Char(','));
}

}  // namespace

QString reportIsoText(const QDateTime& moment) { return Instant::fromDateTime(moment.toLocalTime()).toIso8601(); }

QString categorySpendingSearchRoute(const QString& categoryId, const QDateTime& start, const QDateTime& end,
                                    const LedgerRef& ledger) {
    return QStringLiteral("/expense/search?categoryIds=") + encoded(categoryId) + QLatin1Char('&') + searchSpanQuery(start, end) +
           QStringLiteral("&autoFocus=false") + ledgerSearchScopeQuery(ledger);
}

QString categoryBudgetSearchRoute(const QString& categoryId, const LedgerRef& ledger,
                                  const std::optional<BudgetCycle>& cycle) {
    QString route = QStringLiteral("/expense/search?categoryIds=") + encoded(categoryId) +
                    QStringLiteral("&autoFocus=false") + ledgerSearchScopeQuery(ledger);
    if (cycle) route += QLatin1Char('&') + cycleSearchQuery(*cycle);
    return route;
}

QString periodSearchRoute(const QStringList& categoryIds, const QDateTime& start, const QDateTime& end,
                          const LedgerRef& ledger) {
    QString route = QStringLiteral("/expense/search?");
    if (!categoryIds.isEmpty()) route += QStringLiteral("categoryIds=") + joinedIds(categoryIds) + QLatin1Char('&');
    return route + searchSpanQuery(start, end) + QStringLiteral("&autoFocus=false") + ledgerSearchScopeQuery(ledger);
}

QString daySearchRoute(const QDate& day, const QStringList& categoryIds, const LedgerRef& ledger) {
    QString route = QStringLiteral("/expense/search?year=%1&month=%2&day=%3&autoFocus=false")
                        .arg(day.year())
                        .arg(day.month())
                        .arg(day.day());
    if (!categoryIds.isEmpty()) route += QStringLiteral("&categoryIds=") + joinedIds(categoryIds);
    return route + ledgerSearchScopeQuery(ledger);
}

QString budgetIncludedSearchRoute(const BudgetCycle& cycle, const QStringList& categoryIds, const LedgerRef& ledger,
                                  const QDateTime& now) {
    const QDateTime endOfToday(now.toLocalTime().date(), QTime(23, 59, 59, 999));
    return periodSearchRoute(categoryIds, cycle.start, std::min(cycle.end, endOfToday), ledger);
}

QString sharedBasicBudgetSettingsRoute(const QString& groupId) {
    return QStringLiteral("/settings/shared-ledger/budget/basic?groupId=") + encoded(groupId);
}

QString customBudgetSettingsRoute(const LedgerRef& ledger) {
    if (!ledger.sharedGroupId) return QStringLiteral("/budget/custom");
    return QStringLiteral("/settings/shared-ledger/budget/custom?groupId=") + encoded(*ledger.sharedGroupId);
}

}  // namespace quillet
