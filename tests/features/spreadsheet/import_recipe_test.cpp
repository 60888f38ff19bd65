/*
 * Checks the JSON form of an import recipe in both directions. fromJson is strict about the
 * version, sheet, date and amount columns and first data row, failing with a text that names the
 * broken member, but lenient about the optional members, which fall back to defaults. toJson
 * writes unset columns as null, and its output must be accepted by fromJson and give an equal
 * recipe. The tests derive their inputs from one small accepted recipe by patching it.
 */
#include "base/json.h"
#include "features/spreadsheet/domain/import_recipe.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A recipe whose members are replaced or removed (null value) by the patch.
Json recipeJsonWith(const char* patch) {
    Json json = Json::parse(R"({"version": 1, "sheet": "Sheet1", "headerRow": 0, "dataStartRow": 1,
                                "columns": {"date": 0, "amount": 1}})");
    // A merge patch goes into nested objects, so {"columns": {"date": "0"}} still leaves amount at
    // 1. Arrays are replaced whole, which keeps a null inside them.
    json.merge_patch(Json::parse(patch));
    return json;
}

TEST(ImportRecipeTest, FromJsonFailsAtTheFirstBrokenMemberWithItsText) {
    struct Case {
        const char* patch;
        const char* wantFailure;  // nullptr: accepted
    };
    // The checks run in the order error, version, sheet, columns, date and amount, dataStartRow;
    // cases that break several members show which one is reported. The first breaks three and
    // yields only the error text. 4294967296 is 2^32, which would become the valid column 0 if it
    // were cut to 32 bits.
    const Case cases[] = {
        {R"({"error": "not a ledger", "version": 9, "sheet": ""})", "recipe_unrecognized: not a ledger"},
        {R"({"error": {"why": 1}})", R"(recipe_unrecognized: {"why":1})"},
        {R"({"version": 2})", "recipe_version_unsupported"},
        {R"({"version": 2, "sheet": ""})", "recipe_version_unsupported"},
        {R"({"version": "1"})", "recipe_invalid: version"},
        {R"({"version": 1.0})", "recipe_invalid: version"},  // whole numbers are JSON integers
        {R"({"version": null})", "recipe_invalid: version"},
        {R"({"version": 0})", nullptr},
        {R"({"sheet": ""})", "recipe_invalid: sheet"},
        {R"({"sheet": 3, "columns": null})", "recipe_invalid: sheet"},
        {R"({"columns": null})", "recipe_invalid: columns"},
        {R"({"columns": [0, 1]})", "recipe_invalid: columns"},
        {R"({"columns": {"date": 0, "amount": null}, "dataStartRow": null})", "recipe_invalid: date/amount required"},
        {R"({"columns": {"date": "0"}})", "recipe_invalid: date/amount required"},
        {R"({"columns": {"date": 4294967296}})", "recipe_invalid: date/amount required"},
        {R"({"dataStartRow": null})", "recipe_invalid: dataStartRow"},
        {R"({"dataStartRow": 1.5})", "recipe_invalid: dataStartRow"},
        {R"({"error": null, "headerRow": "x", "entryType": [1]})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const Result<ImportRecipe> recipe = ImportRecipe::fromJson(recipeJsonWith(c.patch));
        if (c.wantFailure) {
            // The assertion ends the whole test, so the message is compared only when there is a
            // failure to read it from.
            ASSERT_TRUE(recipe.isFailure());
            EXPECT_EQ(recipe.message(), QString::fromUtf8(c.wantFailure));
        } else {
            EXPECT_TRUE(recipe.isSuccess()) << recipe.message().toStdString();
        }
    }
    EXPECT_EQ(ImportRecipe::fromJson(Json::array()).message(), "recipe_invalid: not an object");
}

TEST(ImportRecipeTest, OptionalMembersFallBackToTheirDefaults) {
    // The null takes headerRow out of the JSON, and -1 then stands for no header.
    const Result<ImportRecipe> bare = ImportRecipe::fromJson(recipeJsonWith(R"({"headerRow": null})"));
    ASSERT_TRUE(bare.isSuccess());
    EXPECT_EQ(bare.value().headerRow, -1);
    EXPECT_EQ(bare.value().entryType, RecipeEntryType{});  // allExpense, no column, no values
    EXPECT_EQ(bare.value().columns.store, std::nullopt);

    // A wrong type in an optional member costs only that member: "2" and 3.0 are not integers, so
    // store and category stay unset while memo 4 is kept. Lists and the category map drop their
    // non-string items one by one, but a list given as a plain string becomes empty. Unknown keys
    // such as "extra" do no harm.
    const Result<ImportRecipe> loose = ImportRecipe::fromJson(recipeJsonWith(R"({
        "headerRow": "0",
        "columns": {"store": "2", "category": 3.0, "memo": 4, "extra": 9},
        "entryType": {"mode": "Signed", "column": "2", "incomeValues": ["입금", 3, null], "expenseValues": "출금"},
        "categoryMap": {"식비": "Food", "교통": 3}})"));
    ASSERT_TRUE(loose.isSuccess());
    const ImportRecipe& recipe = loose.value();
    EXPECT_EQ(recipe.headerRow, -1);
    EXPECT_EQ(recipe.columns.store, std::nullopt);
    EXPECT_EQ(recipe.columns.category, std::nullopt);
    EXPECT_EQ(recipe.columns.memo, 4);
    EXPECT_EQ(recipe.entryType.mode, RecipeEntryTypeMode::allExpense);
    EXPECT_EQ(recipe.entryType.column, std::nullopt);
    EXPECT_EQ(recipe.entryType.incomeValues, QStringList{"입금"});
    EXPECT_TRUE(recipe.entryType.expenseValues.isEmpty());
    EXPECT_EQ(recipe.categoryMap, (QMap<QString, QString>{{"식비", "Food"}}));

    // Mode names must match exactly: a capital letter or a leading blank is enough to fall back to
    // allExpense.
    for (const auto& [name, mode] : {std::pair{"signed", RecipeEntryTypeMode::signedAmount},
                                     std::pair{"column", RecipeEntryTypeMode::column},
                                     std::pair{"allExpense", RecipeEntryTypeMode::allExpense},
                                     std::pair{" column", RecipeEntryTypeMode::allExpense}}) {
        EXPECT_EQ(recipeEntryTypeModeFromName(QString::fromUtf8(name)), mode) << name;
    }
}

TEST(ImportRecipeTest, ToJsonWritesExactlyItsMembersAndReadsBackEqual) {
    ImportRecipe full;
    full.version = 1;
    full.sheet = QStringLiteral("거래내역");
    full.headerRow = 2;
    full.dataStartRow = 3;
    full.columns = {0, 4, 1, 2, 5};
    full.entryType = {RecipeEntryTypeMode::column, 3, {"입금"}, {"출금", "Withdrawal"}};
    full.categoryMap = {{"식비", "Food"}, {"교통", "Transport"}};

    ImportRecipe sparse = full;
    sparse.headerRow = -1;
    // Date and amount sit in the opposite order to the usual 0 and 1, so swapped keys would show
    // in the JSON compared below.
    sparse.columns = {1, 0, std::nullopt, std::nullopt, std::nullopt};
    sparse.entryType = {};
    sparse.categoryMap.clear();

    // The round trip alone would miss a key misspelt the same way in writing and reading, which is
    // why the literal comparison follows.
    for (const ImportRecipe& recipe : {full, sparse}) {
        const Result<ImportRecipe> back = ImportRecipe::fromJson(recipe.toJson());
        ASSERT_TRUE(back.isSuccess()) << back.message().toStdString();
        EXPECT_EQ(back.value(), recipe);
    }
    EXPECT_EQ(sparse.toJson(), Json::parse(R"({
        "version": 1, "sheet": "거래내역", "headerRow": -1, "dataStartRow": 3,
        "columns": {"date": 1, "amount": 0, "store": null, "category": null, "memo": null},
        "entryType": {"mode": "allExpense", "column": null, "incomeValues": [], "expenseValues": []},
        "categoryMap": {}})"));
    EXPECT_EQ(full.toJson()["entryType"]["mode"], "column");
    // fromJson takes an "error" member as a refusal, so a stored recipe must not carry one.
    EXPECT_FALSE(full.toJson().contains("error"));
}

}  // namespace
}  // namespace quillet
