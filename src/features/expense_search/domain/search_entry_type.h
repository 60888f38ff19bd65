#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillet {

enum class SearchEntryType { expense, income };

// "all" means expenses and incomes; otherwise a comma-separated list of
// "expense" and "income" (blanks around items ignored), each type once, in
// the order it first appears. Empty or unknown gives none.
std::optional<std::vector<SearchEntryType>> parseSearchEntryTypes(const std::optional<QString>& text);

// The query suffix that scopes a search location to a ledger: empty for the
// personal ledger, "&groupId=<encoded id>" for a shared one.
QString ledgerSearchScopeQuery(const LedgerRef& ledger);

}  // namespace quillet
