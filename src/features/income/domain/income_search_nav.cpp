#include "features/income/domain/income_search_nav.h"

#include "core/text/uri_component.h"
#include "core/time/instant.h"
#include "features/expense_search/domain/search_entry_type.h"

#include <algorithm>

namespace quillet {

namespace {

// Local time without a zone, milliseconds included: what the search reads back.
QString isoLocal(const QDateTime& time) { return encodeUriComponent(Instant::fromDateTime(time.toLocalTime()).toIso8601()); }

}  // namespace

QString IncomeSearchNav::rangeUrl(const QDateTime& start, const QDateTime& end, const std::optional<QStringList>& categoryIds,
                                  const LedgerRef& ledger) {
    QString location = QStringLiteral("/expense/search?autoFocus=false&mode=income&cycleStart=") + isoLocal(start) +
                       QStringLiteral("&cycleEnd=") + isoLocal(end) + ledgerSearchScopeQuery(ledger);
    if (categoryIds && !categoryIds->isEmpty()) {
        QStringList sorted = *categoryIds;
        // By character code, as the mobile edition sorts; the link never depends on the given order.
        std::sort(sorted.begin(), sorted.end());
        location += QStringLiteral("&categoryIds=") + encodeUriComponent(sorted.join(QLatin1Char(',')));
    }
    return location;
}

}  // namespace quillet
