/*
 * Reads the entry types out of a comma-separated search text and writes a shared ledger as a query
 * fragment.
 */
#include "features/expense/domain/search_entry_type.h"

#include <QUrl>

namespace quillet {

std::optional<std::set<SearchEntryType>> parseSearchEntryTypes(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    if (*text == QLatin1String("all")) return std::set{SearchEntryType::expense, SearchEntryType::income};
    std::set<SearchEntryType> types;
    // Unknown names are skipped and repeats collapse in the set: "expense, foo" gives expense
    // alone, "foo" gives none.
    for (const QString& item : text->split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        if (name == QLatin1String("expense")) types.insert(SearchEntryType::expense);
        if (name == QLatin1String("income")) types.insert(SearchEntryType::income);
    }
    if (types.empty()) return std::nullopt;
    return types;
}

QString ledgerSearchScopeQuery(const LedgerRef& ledger) {
    if (!ledger.sharedGroupId) return {};
    // Encoding keeps an & inside the id from starting another parameter.
    return QStringLiteral("&groupId=") + QString::fromUtf8(QUrl::toPercentEncoding(*ledger.sharedGroupId));
}

}  // namespace quillet
