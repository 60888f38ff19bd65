/*
 * Checks a recipe in a fixed order and returns it unchanged when all checks pass. The order
 * matters: the sheet must be found before its counts are read, and dataStartRow must be in range
 * before the header is compared with it.
 */
#include "features/spreadsheet/domain/recipe_validator.h"

namespace quillet {

Result<ImportRecipe> RecipeValidator::validate(const ImportRecipe& recipe, const RecipeSheetShapes& shapes) {
    const auto shape = shapes.constFind(recipe.sheet);
    if (shape == shapes.constEnd())
        return Failure(QStringLiteral("recipe_rejected: sheet \"") + recipe.sheet + QStringLiteral("\" not found"));
    // Guarantees at least one row to read: a sheet of 10 rows accepts starts 0 to 9.
    if (recipe.dataStartRow < 0 || recipe.dataStartRow >= shape->rowCount)
        return Failure(QStringLiteral("recipe_rejected: dataStartRow out of range"));
    if (recipe.headerRow != -1 && recipe.headerRow >= recipe.dataStartRow)
        return Failure(QStringLiteral("recipe_rejected: headerRow >= dataStartRow"));

    // Column indexes are zero-based, so with 5 columns index 4 is the last one accepted.
    const auto inSheet = [&](int column) { return column >= 0 && column < shape->maxCols; };
    const auto absentOrInSheet = [&](const std::optional<int>& column) { return !column || inSheet(*column); };
    const RecipeColumns& columns = recipe.columns;
    if (!inSheet(columns.date) || !inSheet(columns.amount) || !absentOrInSheet(columns.store) ||
        !absentOrInSheet(columns.category) || !absentOrInSheet(columns.memo) ||
        !absentOrInSheet(recipe.entryType.column))
        return Failure(QStringLiteral("recipe_rejected: column index out of range"));
    if (columns.date == columns.amount) return Failure(QStringLiteral("recipe_rejected: date == amount column"));

    if (recipe.entryType.mode == RecipeEntryTypeMode::column) {
        // One filled list is enough; texts outside it are then skipped by the executor as unknown
        // types.
        if (!recipe.entryType.column) return Failure(QStringLiteral("recipe_rejected: column mode without column"));
        if (recipe.entryType.incomeValues.isEmpty() && recipe.entryType.expenseValues.isEmpty())
            return Failure(QStringLiteral("recipe_rejected: column mode without values"));
    }
    return Success<ImportRecipe>{recipe};
}

}  // namespace quillet
