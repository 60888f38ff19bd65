/*
 * Pins down when a user's version of a parsed expense counts as a change from what the AI read.
 * Each case adjusts the AI's reading, copies it for the user, edits the copy and compares the two.
 * Store, amount and category name count in these cases, while category id, date and time count
 * only where the AI had read one.
 */
#include "features/expense/domain/parsed_expense_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quillet::test {
namespace {

// Leaves category id, date and time unset, so a case that needs them as read has to add them
// itself.
ParsedExpenseData aiReading() {
    ParsedExpenseData data;
    data.store = "가나마트";
    data.amount = 12000;
    data.category = "식비";
    return data;
}

TEST(ParsedExpenseChangeTest, OnlyWhatTheAiReadCountsAsAnEdit) {
    struct Case {
        const char* name;
        std::function<void(ParsedExpenseData& ai)> ai;
        // Runs on a copy of the already adjusted reading, so it only needs to set what the user
        // changes.
        std::function<void(ParsedExpenseData& user)> user;
        bool changed;
    };
    const auto nothing = [](ParsedExpenseData&) {};
    // The amount that is not a number is the odd one: both sides hold the same NaN, yet the case
    // expects a change, because NaN never equals itself. In the plain amount case half a unit,
    // 12000 against 12000.5, is enough.
    const Case cases[] = {
        {"nothing edited", nothing, nothing, false},
        {"memo, items, payment method and budget flag only", nothing,
         [](ParsedExpenseData& d) {
             d.memo = "memo";
             d.purchaseItems = QList<PurchaseItem>{{"Latte", 1, 5000.0, 5000.0}};
             d.paymentMethodId = "pm-1";
             d.isExcludedFromBudget = true;
         },
         false},
        {"amount", nothing, [](ParsedExpenseData& d) { d.amount = 12000.5; }, true},
        {"an amount that is not a number", [](ParsedExpenseData& d) { d.amount = std::nan(""); },
         [](ParsedExpenseData& d) { d.amount = std::nan(""); }, true},
        {"store", nothing, [](ParsedExpenseData& d) { d.store = "가나 마트"; }, true},
        {"category name", nothing, [](ParsedExpenseData& d) { d.category = "카페"; }, true},
        {"category id without one read", nothing, [](ParsedExpenseData& d) { d.categoryId = "cafe"; }, false},
        {"category id", [](ParsedExpenseData& d) { d.categoryId = "food"; },
         [](ParsedExpenseData& d) { d.categoryId = "cafe"; }, true},
        {"ledger with a category id read", [](ParsedExpenseData& d) { d.categoryId = "food"; },
         [](ParsedExpenseData& d) {
             // The same id the AI read, so the ledger fields are the only difference in this case.
             d.categoryId = "food";
             d.ledgerKind = "shared";
             d.sharedLedgerId = "g-1";
         },
         true},
        {"a date where the AI read none", nothing, [](ParsedExpenseData& d) { d.date = "2025-03-10"; }, false},
        {"date", [](ParsedExpenseData& d) { d.date = "2025-03-10"; }, [](ParsedExpenseData& d) { d.date = "2025-03-11"; }, true},
        {"a time where the AI read none", nothing, [](ParsedExpenseData& d) { d.time = "14:00"; }, false},
        {"time", [](ParsedExpenseData& d) { d.time = "14:00"; }, [](ParsedExpenseData& d) { d.time = "14:05"; }, true},
    };
    for (const Case& c : cases) {
        ParsedExpenseData ai = aiReading();
        c.ai(ai);
        // Copying after the AI step keeps both sides equal until the user step, which makes
        // "nothing edited" a true no-change case.
        ParsedExpenseData user = ai;
        c.user(user);
        EXPECT_EQ(hasParsedExpenseChanged(ai, user), c.changed) << c.name;
    }
}

}  // namespace
}  // namespace quillet::test
