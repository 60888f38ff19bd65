#pragma once

#include "features/spreadsheet/domain/import_recipe.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class Preferences;

// The recipes that led to a successful import, keyed by the workbook's
// layout fingerprint, so that next month's export of the same bank imports
// without asking the AI service. One preference holds a JSON object of at
// most ten entries ({"savedAt", "recipe"}); the oldest "savedAt" goes first.
// Synchronous, as the preferences store is; neither call raises.
class RecipeCache {
public:
    static const QString preferenceKey;  // "smart_import_recipe_cache_v1"
    static constexpr int maxEntries = 10;

    explicit RecipeCache(std::shared_ptr<Preferences> preferences);

    // None when nothing is stored for the fingerprint, or anything about the
    // stored text is wrong (logged). The entry's age plays no part.
    std::optional<ImportRecipe> get(const QString& fingerprint) const;
    // Stores the recipe with the local time now on the product clock. A
    // failure is logged and swallowed; a stored text that is not a JSON
    // object is left as it was.
    void put(const QString& fingerprint, const ImportRecipe& recipe);

private:
    std::shared_ptr<Preferences> _preferences;
};

}  // namespace quillet
