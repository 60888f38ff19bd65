/*
 * Feeds sheet samples, written as plain text, to importRecipeFromSample together with a list of
 * category names, and checks the JSON recipe that comes back. Samples with usable headers are
 * compared member by member with the expected recipe. Samples without them must come back as an
 * object with an "error" member. Each sample runs under its own trace, so a failure names it.
 */
#include "import_recipe_rules.h"

#include <gtest/gtest.h>

namespace quillet::devbackend {
namespace {

// Samples as the workbook probe writes them.
TEST(ImportRecipeRulesTest, ReadsTheRecipeTheSampleShows) {
    // Only one sample has distinct category values: "Food" equals an entry here and "Pets"
    // resembles none, so neither is expected in the map, while "Transport & Taxi" is mapped to
    // "Transport".
    const Json categories = Json::array({"Food", "Transport", "식비"});
    struct Case {
        const char* name;
        const char* sample;
        // Column numbers count from 0 like the samples' cells, and null stands for a column the
        // sheet does not have.
        Json want;  // the members compared
    };
    const Case cases[] = {
        {"Japanese headers below a title, all expenses",
         "Sheet: 明細 (rows: 9, cols: 3)\nRow0: [\"利用明細…\", null, null]\nRow1: [\"日付\", \"金額\", \"店舗\"]\n"
         "Row2: [\"<DATE:####/##/##>\", \"<NUM:4>\", \"ローソ…\"]",
         {{"sheet", "明細"}, {"headerRow", 1}, {"dataStartRow", 2},
          {"columns", {{"date", 0}, {"amount", 1}, {"store", 2}, {"category", nullptr}, {"memo", nullptr}}},
          {"entryType", {{"mode", "allExpense"}}}, {"categoryMap", Json::object()}}},
        {"cut English headers, a type column and a category map",
         "Sheet: Notes (rows: 3, cols: 1)\nRow0: [\"hello\"]\n\n"
         "Sheet: Card (rows: 40, cols: 5)\nRow0: [\"Date\", \"Amou…\", \"Merc…\", \"Cate…\", \"Type\"]\n"
         "Row1: [\"<DATE:####-##-##>\", \"<NUM:4>\", \"Star…\", \"Food\", \"Expe…\"]\n"
         "Distinct values col3: [\"Food\", \"Transport & Taxi\", \"Pets\"]\n"
         "Distinct values col4: [\"Expense\", \"Income\"]",
         {{"sheet", "Card"}, {"headerRow", 0}, {"dataStartRow", 1},
          {"columns", {{"date", 0}, {"amount", 1}, {"store", 2}, {"category", 3}, {"memo", nullptr}}},
          {"entryType", {{"mode", "column"}, {"column", 4}, {"incomeValues", {"Income"}}, {"expenseValues", {"Expense"}}}},
          {"categoryMap", {{"Transport & Taxi", "Transport"}}}}},
        {"Korean bank export with signed amounts",
         "Sheet: 거래내역 (rows: 7, cols: 4)\nRow0: [\"거래일시\", \"적요\", \"거래금액\", \"비고\"]\n"
         "Row1: [\"<DATE:####-##-##>\", \"스타벅스\", \"<NUM:-4>\", null]",
         {{"sheet", "거래내역"}, {"headerRow", 0}, {"dataStartRow", 1},
          {"columns", {{"date", 0}, {"amount", 2}, {"store", 1}, {"category", nullptr}, {"memo", 3}}},
          {"entryType", {{"mode", "signed"}}}, {"categoryMap", Json::object()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json recipe = importRecipeFromSample(QString::fromUtf8(c.sample), categories);
        EXPECT_EQ(recipe.value("version", Json()), 1);
        // A member absent from the recipe reads as null here, so it fails the comparison with its
        // key printed instead of throwing.
        for (const auto& [key, value] : c.want.items()) EXPECT_EQ(recipe.value(key, Json()), value) << key;
    }
    // An empty sample, headers with neither a date nor an amount, and a date and a store without
    // an amount: the last shows that a date column alone is not enough for a recipe.
    for (const char* sample : {"", "Sheet: Notes (rows: 2, cols: 2)\nRow0: [\"Name\", \"Phone\"]",
                               "Sheet: Half (rows: 2, cols: 2)\nRow0: [\"Date\", \"Store\"]"}) {
        SCOPED_TRACE(sample);
        EXPECT_TRUE(importRecipeFromSample(QString::fromUtf8(sample), categories).contains("error"));
    }
}

}  // namespace
}  // namespace quillet::devbackend
