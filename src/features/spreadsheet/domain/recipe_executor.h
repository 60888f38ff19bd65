#pragma once

#include "features/spreadsheet/domain/import_recipe.h"
#include "features/spreadsheet/domain/recipe_parse_result.h"
#include "features/spreadsheet/domain/recipe_sheet_shape.h"
#include "platform/xlsx/xlsx_workbook.h"

namespace quillet {

// Runs a checked recipe over its sheet: a fixed reading loop that nothing in
// the recipe can change but its indexes and value lists. The dry run and the
// real import both use it. Pure.
class RecipeExecutor {
public:
    // At most this many rows from dataStartRow on.
    static constexpr int maxRows = 5000;

    // Every sheet's column count and row count, by name.
    static RecipeSheetShapes shapeOf(const XlsxWorkbook& workbook);

    // Reads dates and amounts with ImportCellParsers and texts by their
    // xlsxCellText form, trimmed. A row without cells, without a date text,
    // with a date text that is no date and does not start with a digit (a
    // total, a repeated title) or without an amount text is ignored; the
    // rows the user should hear of are skipped with their reason. A workbook
    // without the recipe's sheet gives an empty result.
    static RecipeParseResult execute(const XlsxWorkbook& workbook, const ImportRecipe& recipe);
};

}  // namespace quillet
