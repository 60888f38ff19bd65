#pragma once

#include "features/spreadsheet/domain/import_recipe.h"
#include "features/spreadsheet/domain/recipe_parse_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// How one category text of the file lands in the app: the id of the app
// category it names (directly or through the recipe's map), or none.
struct SmartImportCategoryMapping {
    QString sourceName;
    std::optional<QString> categoryId;

    bool operator==(const SmartImportCategoryMapping&) const = default;
};

// What a smart import found in a file, held by the preview until the user
// confirms: the recipe, the dry run's rows (the commit saves exactly these)
// and the category mapping in the order the names first appear.
struct SmartImportAnalysis {
    ImportRecipe recipe;
    QString fingerprint;
    bool fromCache = false;
    RecipeParseResult parseResult;
    QList<SmartImportCategoryMapping> categoryMapping;

    int expenseCount() const;
    int incomeCount() const;
    // The names without an app category, in the mapping's order.
    QStringList unmappedCategories() const;
    // The mapped id of a name; none when it is unmapped or unknown.
    std::optional<QString> mappedCategoryId(const QString& sourceName) const;
    // Ignored plus skipped rows: what the preview counts as left out.
    int leftOutCount() const { return parseResult.ignoredRows + int(parseResult.skipped.size()); }
};

}  // namespace quillet
