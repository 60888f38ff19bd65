#pragma once

#include "base/json_fwd.h"
#include "base/result.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// How a recipe tells incomes from expenses, in this order.
enum class RecipeEntryTypeMode {
    signedAmount,  // "signed": a positive amount is an income, a negative one an expense
    column,        // a type column decides
    allExpense,    // every row is an expense
};

// "signed", "column", "allExpense".
QString recipeEntryTypeModeName(RecipeEntryTypeMode mode);
// By exact name; any other text is allExpense.
RecipeEntryTypeMode recipeEntryTypeModeFromName(const QString& name);

// Zero-based column indexes of a recipe.
struct RecipeColumns {
    int date = 0;
    int amount = 0;
    std::optional<int> store;
    std::optional<int> category;
    std::optional<int> memo;

    bool operator==(const RecipeColumns&) const = default;
};

struct RecipeEntryType {
    RecipeEntryTypeMode mode = RecipeEntryTypeMode::allExpense;
    std::optional<int> column;
    QStringList incomeValues;
    QStringList expenseValues;

    bool operator==(const RecipeEntryType&) const = default;
};

// How to read one sheet of any spreadsheet as expenses and incomes. It comes
// from the AI service or the recipe cache and is data only: indexes, a mode,
// value lists and a name map, checked against the workbook before any row is
// read. Rows and columns count from 0.
struct ImportRecipe {
    int version = 1;
    QString sheet;
    int headerRow = -1;  // checked, not used for reading
    int dataStartRow = 0;
    RecipeColumns columns;
    RecipeEntryType entryType;
    QMap<QString, QString> categoryMap;  // the file's category name → an app category name

    bool operator==(const ImportRecipe&) const = default;

    // A whole number is a JSON integer within the 32-bit range: 1.0 is not
    // one. Failures are texts, never exceptions ("recipe_invalid: sheet").
    static Result<ImportRecipe> fromJson(const nlohmann::ordered_json& json);
    // Exactly the members fromJson reads (never "error"); absent columns as null.
    nlohmann::ordered_json toJson() const;
};

}  // namespace quillet
