/*
 * Checks how a shared budget record is read from and written to its stored forms: a JSON row as
 * the backend gives it and a Row of the local database. Table-driven cases first pin the
 * conversion of single columns and the mode derived from them. Whole rows then go through fromMap,
 * and the same budget must compare equal whichever form it came from. The tests build their values
 * in place and need no database, clock or backend.
 */
#include "features/shared_ledger/domain/shared_budget.h"

#include "base/error.h"
#include "base/json.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using IdSet = std::optional<QSet<QString>>;

// The decoder has one outcome for "nothing chosen": absent, blank, empty, malformed and non-list
// input all give nullopt, so none of these cases yields an empty set. List elements become text
// and empty ones are dropped, which is why {1, "a"} gives {"1", "a"} while {"", ""} gives nullopt.
TEST(SharedBudgetRecordTest, CategorySetsDecodeListsAndTextAlikeAndEncodeToOneText) {
    const struct {
        const char* label;
        Json value;
        IdSet expected;
    } cases[] = {
        {"absent", Json(), std::nullopt},
        {"empty text", Json(""), std::nullopt},
        {"blank text", Json("   "), std::nullopt},
        {"empty list text", Json("[]"), std::nullopt},
        {"empty list", Json::array(), std::nullopt},
        {"list of empty texts", Json::array({"", ""}), std::nullopt},
        {"list value", Json::array({"food", "cafe"}), QSet<QString>{"food", "cafe"}},
        {"its JSON text", Json("[\"cafe\",\"food\"]"), QSet<QString>{"food", "cafe"}},
        {"padded text", Json("  [\"food\"]  "), QSet<QString>{"food"}},
        {"numbers in a list", Json::array({1, "a"}), QSet<QString>{"1", "a"}},
        {"malformed JSON", Json("[\"food\""), std::nullopt},
        {"an object", Json("{\"a\":1}"), std::nullopt},
        {"plain text", Json("food"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SharedBudget::decodeIncludedCategoryIds(c.value), c.expected) << c.label;
    }
    // The mirror's text column reads the same way.
    EXPECT_EQ(SharedBudget::decodeIncludedCategoryIds(QVariant(QStringLiteral("[\"b\",\"a\"]"))), (IdSet{{"a", "b"}}));
    // A null variant and text that is not JSON are no error here, unlike the integer columns of
    // fromMap, which throw on a wrong kind.
    EXPECT_EQ(SharedBudget::decodeIncludedCategoryIds(QVariant()), std::nullopt);
    EXPECT_EQ(SharedBudget::decodeIncludedCategoryIds(QVariant(QStringLiteral("nope"))), std::nullopt);

    // Encoding: none or empty → none; any order → one sorted compact text that reads back the same.
    EXPECT_EQ(SharedBudget::encodeIncludedCategoryIds(std::nullopt), std::nullopt);
    EXPECT_EQ(SharedBudget::encodeIncludedCategoryIds(QSet<QString>{}), std::nullopt);
    // The capital in Cafe settles which sort is used: by code unit C (67) comes before b (98),
    // while a sort that ignores case would put b first.
    const IdSet ids{{"food", "Cafe", "b"}};
    const std::optional<QString> text = SharedBudget::encodeIncludedCategoryIds(ids);
    EXPECT_EQ(text, QStringLiteral("[\"Cafe\",\"b\",\"food\"]"));
    // QSet promises no iteration order, so without the sort two equal sets could be stored as
    // different texts.
    EXPECT_EQ(SharedBudget::encodeIncludedCategoryIds(IdSet{{"b", "food", "Cafe"}}), text);
    EXPECT_EQ(SharedBudget::decodeIncludedCategoryIds(Json(toStd(*text))), ids);
}

// Numbers are cut to their integer part and then compared with 1, so 1.7 is true and 2 is false.
// Text has to be exactly "1" or "true"; "TRUE" and "yes" are false.
TEST(SharedBudgetRecordTest, FlagsAreTrueOnlyForOneAndTrue) {
    const struct {
        const char* label;
        Json value;
        bool expected;
    } cases[] = {
        {"1", Json(1), true},          {"\"1\"", Json("1"), true},   {"\"true\"", Json("true"), true},
        {"true", Json(true), true},    {"1.7", Json(1.7), true},     {"2", Json(2), false},
        {"\"yes\"", Json("yes"), false}, {"\"\"", Json(""), false},   {"absent", Json(), false},
        {"0", Json(0), false},         {"false", Json(false), false}, {"\"TRUE\"", Json("TRUE"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SharedBudget::readFlag(c.value), c.expected) << c.label;
    }
    EXPECT_TRUE(SharedBudget::readFlag(QVariant(1)));
    EXPECT_TRUE(SharedBudget::readFlag(QVariant(QStringLiteral("true"))));
    EXPECT_FALSE(SharedBudget::readFlag(QVariant(2)));
    EXPECT_FALSE(SharedBudget::readFlag(QVariant()));
}

// The seed decides first: without a value above zero the mode is monthly, whatever the rollover
// says. With a positive seed the rollover chooses, so 1 with false is dailyFixed and 1 with true
// is dailyCumulative.
TEST(SharedBudgetRecordTest, TheModeFollowsTheSeedAndTheRollover) {
    const struct {
        std::optional<qint64> seed;
        bool rollover;
        BudgetMode mode;
    } cases[] = {
        {std::nullopt, false, BudgetMode::monthly},     {std::nullopt, true, BudgetMode::monthly},
        {0, true, BudgetMode::monthly},                 {-5, false, BudgetMode::monthly},
        {1, false, BudgetMode::dailyFixed},             {10000, false, BudgetMode::dailyFixed},
        {1, true, BudgetMode::dailyCumulative},         {10000, true, BudgetMode::dailyCumulative},
    };
    for (const auto& c : cases) {
        SharedBudget budget = SharedBudget::empty(QStringLiteral("g"));
        budget.dailySeedAmount = c.seed;
        budget.rolloverEnabled = c.rollover;
        // In the failure message -999 stands for no seed; no case uses it as a real value.
        EXPECT_EQ(budget.mode(), c.mode) << c.seed.value_or(-999) << " " << c.rollover;
        EXPECT_EQ(budget.isCumulativeMode(), c.mode == BudgetMode::dailyCumulative);
    }
    SharedBudget budget = SharedBudget::empty(QStringLiteral("g"));
    EXPECT_FALSE(budget.hasBudget());
    budget.monthlyBudget = 1;
    EXPECT_TRUE(budget.hasBudget());
}

TEST(SharedBudgetRecordTest, RowsOfEitherTableReadTheSameAndAWrongKindFailsTheRead) {
    // Several loose forms in one row: 300000.9 is cut to 300000, a null income reads as 0, the
    // rollover comes as text, and the ids come as a list in another order than in the local row.
    const Json remote{{"group_id", "g1"},        {"monthly_budget", 300000.9}, {"income", nullptr},
                      {"fixed_expenses", 1200},  {"start_day", 25},          {"use_last_day_of_month", 1},
                      {"daily_seed_amount", 10000}, {"rollover_enabled", "true"}, {"included_category_ids", Json::array({"b", "a"})}};
    const SharedBudget fromRemote = SharedBudget::fromMap(remote);
    EXPECT_EQ(fromRemote.id, std::nullopt);
    EXPECT_EQ(fromRemote.groupId, "g1");
    EXPECT_EQ(fromRemote.monthlyBudget, 300000);
    EXPECT_EQ(fromRemote.income, 0);
    EXPECT_EQ(fromRemote.fixedExpenses, 1200);
    EXPECT_EQ(fromRemote.startDay, 25);
    EXPECT_TRUE(fromRemote.useLastDayOfMonth);
    EXPECT_EQ(fromRemote.dailySeedAmount, 10000);
    EXPECT_TRUE(fromRemote.rolloverEnabled);
    EXPECT_EQ(fromRemote.includedCategoryIds, (IdSet{{"a", "b"}}));

    const Row local{{"id", 7},
                    {"group_id", "g1"},
                    {"monthly_budget", 300000},
                    {"income", 0},
                    {"fixed_expenses", 1200},
                    {"start_day", 25},
                    {"use_last_day_of_month", 1},
                    {"daily_seed_amount", 10000},
                    {"rollover_enabled", 1},
                    {"included_category_ids", "[\"a\",\"b\"]"}};
    SharedBudget fromLocal = SharedBudget::fromMap(local);
    EXPECT_EQ(fromLocal.id, 7);
    // The remote row has no id, so it is cleared here to let the comparison speak for the
    // remaining fields.
    fromLocal.id.reset();
    EXPECT_EQ(fromLocal, fromRemote);

    // Missing columns take their defaults.
    const SharedBudget bare = SharedBudget::fromMap(Json{{"group_id", "g2"}});
    EXPECT_EQ(bare, SharedBudget::empty(QStringLiteral("g2")));
    EXPECT_EQ(bare.startDay, 1);

    // Use-last-day is true only for an integer part of 1.
    EXPECT_FALSE(SharedBudget::fromMap(Json{{"group_id", "g"}, {"use_last_day_of_month", 2}}).useLastDayOfMonth);

    // These columns do not parse text: even "12" throws, in both row forms. use_last_day_of_month
    // is held to this too, although the rollover flag accepts "true" as text.
    for (const char* column : {"monthly_budget", "income", "fixed_expenses", "start_day", "use_last_day_of_month",
                               "daily_seed_amount"}) {
        Json wrong{{"group_id", "g"}};
        // One column is spoiled at a time in a row that a group id alone makes valid, so a throw
        // can be laid to that column.
        wrong[column] = "12";
        EXPECT_THROW(SharedBudget::fromMap(wrong), Error) << column;
        EXPECT_THROW(SharedBudget::fromMap(Row{{"group_id", "g"}, {QString::fromLatin1(column), "12"}}), Error) << column;
    }
    // group_id has no default to fall back on, so a row without it is refused.
    EXPECT_THROW(SharedBudget::fromMap(Json{{"monthly_budget", 1}}), Error);
    EXPECT_THROW(SharedBudget::fromMap(Row{{"monthly_budget", 1}}), Error);
}

}  // namespace
}  // namespace quillet
