/*
 * Derives the preview's counts and category lookups from the held rows and mapping on each call,
 * so no stored total can go stale.
 */
#include "features/spreadsheet/domain/smart_import_analysis.h"

#include <algorithm>

namespace quillet {

int SmartImportAnalysis::incomeCount() const {
    return int(std::count_if(parseResult.entries.cbegin(), parseResult.entries.cend(),
                             [](const RecipeEntry& entry) { return entry.isIncome; }));
}

// Taken as the remainder, so both counts add up to the number of entries.
int SmartImportAnalysis::expenseCount() const { return int(parseResult.entries.size()) - incomeCount(); }

QStringList SmartImportAnalysis::unmappedCategories() const {
    QStringList names;
    for (const SmartImportCategoryMapping& mapping : categoryMapping)
        if (!mapping.categoryId) names << mapping.sourceName;
    return names;
}

// Names are compared exactly, case included, and the first match decides.
std::optional<QString> SmartImportAnalysis::mappedCategoryId(const QString& sourceName) const {
    for (const SmartImportCategoryMapping& mapping : categoryMapping)
        if (mapping.sourceName == sourceName) return mapping.categoryId;
    return std::nullopt;
}

}  // namespace quillet
