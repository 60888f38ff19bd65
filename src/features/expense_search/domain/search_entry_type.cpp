/*
 * Converts between search locations and typed values: the entry types named in a text, and the
 * suffix that carries a shared ledger's id.
 */
#include "features/expense_search/domain/search_entry_type.h"

#include "core/text/uri_component.h"

#include <algorithm>

namespace quillet {

std::optional<std::vector<SearchEntryType>> parseSearchEntryTypes(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    // Only the exact whole text counts as "all"; inside a list it is skipped like an unknown name.
    // So "income, all,expense,income" gives income, then expense.
    if (*text == QLatin1String("all")) return std::vector{SearchEntryType::expense, SearchEntryType::income};
    std::vector<SearchEntryType> types;
    auto add = [&types](SearchEntryType type) {
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    };
    for (const QString& item : text->split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        if (name == QLatin1String("expense")) add(SearchEntryType::expense);
        if (name == QLatin1String("income")) add(SearchEntryType::income);
    }
    if (types.empty()) return std::nullopt;
    return types;
}

QString ledgerSearchScopeQuery(const LedgerRef& ledger) {
    if (!ledger.sharedGroupId) return {};
    // The leading "&" means the suffix has to follow an existing query parameter.
    return QStringLiteral("&groupId=") + encodeUriComponent(*ledger.sharedGroupId);
}

}  // namespace quillet
