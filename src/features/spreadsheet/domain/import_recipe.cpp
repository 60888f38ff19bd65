/*
 * Converts an import recipe between JSON and its struct. fromJson wraps parseRecipe, which stops
 * at the first broken required member and returns a failure text for it, while optional members
 * that are missing or of the wrong type fall back to a default or to none. toJson writes the
 * members in the shape that parseRecipe reads.
 */
#include "features/spreadsheet/domain/import_recipe.h"

#include "base/json.h"

#include <limits>

namespace quillet {

namespace {

// A JSON integer that fits an int; anything else (1.0, "1", 2^40) is none.
std::optional<int> recipeWholeNumber(const Json& value) {
    // Unsigned comes first because is_number_integer is also true for unsigned values, and a value
    // above the int64_t range would wrap when read as signed.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        return int(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
        return int(number);
    }
    return std::nullopt;
}

std::optional<int> recipeWholeMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    // A null member is found but is no number, so it gives none just like a missing one; this is
    // how the nulls of toJson read back.
    return it == object.end() ? std::nullopt : recipeWholeNumber(*it);
}

QStringList recipeTextElements(const Json& object, const char* key) {
    QStringList texts;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return texts;
    // Elements that are not strings are skipped: ["in", 1, "out"] gives in and out.
    for (const Json& element : *it)
        if (element.is_string()) texts << fromStd(element.get<std::string>());
    return texts;
}

Json recipeOptionalIndex(const std::optional<int>& index) { return index ? Json(*index) : Json(nullptr); }

Json recipeTextArray(const QStringList& texts) {
    // Starts as an array, since an empty list would otherwise be written as null.
    Json array = Json::array();
    for (const QString& text : texts) array.push_back(toStd(text));
    return array;
}

Result<ImportRecipe> parseRecipe(const Json& json) {
    if (!json.is_object()) return Failure(QStringLiteral("recipe_invalid: not an object"));

    // Checked before the other members, as an answer that reports an error need not have them. A
    // null error counts as none; one that is not a string goes into the message as JSON text.
    if (const auto error = json.find("error"); error != json.end() && !error->is_null())
        return Failure(QStringLiteral("recipe_unrecognized: ") +
                       (error->is_string() ? fromStd(error->get<std::string>()) : QString::fromUtf8(dumpJson(*error))));

    ImportRecipe recipe;
    const auto versionMember = json.find("version");
    if (versionMember == json.end()) return Failure(QStringLiteral("recipe_invalid: version"));
    // A version too large for an int is still a version, only a newer one.
    if ((versionMember->is_number_unsigned() && versionMember->get<std::uint64_t>() > 1) ||
        (versionMember->is_number_integer() && versionMember->get<std::int64_t>() > 1))
        return Failure(QStringLiteral("recipe_version_unsupported"));
    // What gets here is at most 1 or no integer at all: 2 and 2^40 have failed as unsupported,
    // while 1.0 and "1" fail now as invalid.
    const std::optional<int> version = recipeWholeNumber(*versionMember);
    if (!version) return Failure(QStringLiteral("recipe_invalid: version"));
    recipe.version = *version;

    const auto sheet = json.find("sheet");
    if (sheet == json.end() || !sheet->is_string() || sheet->get<std::string>().empty())
        return Failure(QStringLiteral("recipe_invalid: sheet"));
    recipe.sheet = fromStd(sheet->get<std::string>());

    const auto columns = json.find("columns");
    if (columns == json.end() || !columns->is_object()) return Failure(QStringLiteral("recipe_invalid: columns"));
    // Date and amount are the two required columns. Indexes are checked here for type and int
    // range, not for sign or against a sheet's width.
    const std::optional<int> dateColumn = recipeWholeMember(*columns, "date");
    const std::optional<int> amountColumn = recipeWholeMember(*columns, "amount");
    if (!dateColumn || !amountColumn) return Failure(QStringLiteral("recipe_invalid: date/amount required"));
    recipe.columns.date = *dateColumn;
    recipe.columns.amount = *amountColumn;

    // Without an entryType object the default allExpense stays. Mode and column are read
    // independently, so the mode "column" can arrive without an index.
    if (const auto entryType = json.find("entryType"); entryType != json.end() && entryType->is_object()) {
        if (const auto mode = entryType->find("mode"); mode != entryType->end() && mode->is_string())
            recipe.entryType.mode = recipeEntryTypeModeFromName(fromStd(mode->get<std::string>()));
        recipe.entryType.column = recipeWholeMember(*entryType, "column");
        recipe.entryType.incomeValues = recipeTextElements(*entryType, "incomeValues");
        recipe.entryType.expenseValues = recipeTextElements(*entryType, "expenseValues");
    }
    if (const auto map = json.find("categoryMap"); map != json.end() && map->is_object()) {
        // Pairs whose target is not a string are dropped without failing the recipe.
        for (const auto& [source, target] : map->items())
            if (target.is_string()) recipe.categoryMap.insert(fromStd(source), fromStd(target.get<std::string>()));
    }
    // -1 stands for no header row, also when the member has the wrong type. dataStartRow below has
    // no such fallback and fails the recipe.
    recipe.headerRow = recipeWholeMember(json, "headerRow").value_or(-1);

    const std::optional<int> dataStartRow = recipeWholeMember(json, "dataStartRow");
    if (!dataStartRow) return Failure(QStringLiteral("recipe_invalid: dataStartRow"));
    recipe.dataStartRow = *dataStartRow;

    recipe.columns.store = recipeWholeMember(*columns, "store");
    recipe.columns.category = recipeWholeMember(*columns, "category");
    recipe.columns.memo = recipeWholeMember(*columns, "memo");
    return Success<ImportRecipe>{std::move(recipe)};
}

}  // namespace

QString recipeEntryTypeModeName(RecipeEntryTypeMode mode) {
    switch (mode) {
    case RecipeEntryTypeMode::signedAmount: return QStringLiteral("signed");
    case RecipeEntryTypeMode::column: return QStringLiteral("column");
    case RecipeEntryTypeMode::allExpense: break;
    }
    return QStringLiteral("allExpense");
}

RecipeEntryTypeMode recipeEntryTypeModeFromName(const QString& name) {
    if (name == QLatin1StringView("signed")) return RecipeEntryTypeMode::signedAmount;
    if (name == QLatin1StringView("column")) return RecipeEntryTypeMode::column;
    return RecipeEntryTypeMode::allExpense;
}

Result<ImportRecipe> ImportRecipe::fromJson(const Json& json) {
    // An exception derived from std::exception becomes a failure that keeps the original exception
    // beside its text.
    try {
        return parseRecipe(json);
    } catch (const std::exception& error) {
        return Failure(QStringLiteral("recipe_invalid: ") + messageOf(error), std::current_exception());
    }
}

Json ImportRecipe::toJson() const {
    // An object from the start, so an empty map is written as {} and not null. QMap walks its keys
    // in sorted order, which keeps the output the same for equal recipes.
    Json map = Json::object();
    for (auto it = categoryMap.cbegin(); it != categoryMap.cend(); ++it) map[toStd(it.key())] = toStd(it.value());
    // Nested lists of pairs that start with a string become JSON objects, and the ordered type
    // keeps the members in the order written here.
    return Json{
        {"version", version},
        {"sheet", toStd(sheet)},
        {"headerRow", headerRow},
        {"dataStartRow", dataStartRow},
        {"columns",
         {{"date", columns.date},
          {"amount", columns.amount},
          {"store", recipeOptionalIndex(columns.store)},
          {"category", recipeOptionalIndex(columns.category)},
          {"memo", recipeOptionalIndex(columns.memo)}}},
        {"entryType",
         {{"mode", toStd(recipeEntryTypeModeName(entryType.mode))},
          {"column", recipeOptionalIndex(entryType.column)},
          {"incomeValues", recipeTextArray(entryType.incomeValues)},
          {"expenseValues", recipeTextArray(entryType.expenseValues)}}},
        {"categoryMap", std::move(map)},
    };
}

}  // namespace quillet
