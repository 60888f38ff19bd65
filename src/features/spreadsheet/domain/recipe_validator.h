#pragma once

#include "base/result.h"
#include "features/spreadsheet/domain/import_recipe.h"
#include "features/spreadsheet/domain/recipe_sheet_shape.h"

namespace quillet {

// Checks a recipe against the workbook's actual sheets before one row is
// read: the first failing check gives its text ("recipe_rejected: …").
class RecipeValidator {
public:
    static Result<ImportRecipe> validate(const ImportRecipe& recipe, const RecipeSheetShapes& shapes);
};

}  // namespace quillet
