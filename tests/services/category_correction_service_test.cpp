/*
 * Checks how past expenses at a store can override the category the AI chose. Each expense adds a
 * weight to its category and the highest total wins; with no history the AI's choice stands. The
 * cases run through voteCategory directly and again through correctCategory, which normalises the
 * store name and reads the history, here an in-memory fake, before voting.
 */
#include "services/category_correction_service.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet {
namespace {

// A store history kept in memory, recording what it was asked.
class FakeStoreHistory : public StoreCategoryHistory {
public:
    // Returned whole, whatever limit is asked for; the limit is only recorded.
    std::vector<StoreHistoryExpense> expenses;
    bool fail = false;
    QStringList askedStores;
    int askedLimit = 0;

    // Records the request before it may throw, so a failed read is noted as well.
    std::vector<StoreHistoryExpense> newestAtStore(const QString& normalizedStore, int limit) override {
        askedStores << normalizedStore;
        askedLimit = limit;
        if (fail) throw std::runtime_error("database is locked");
        return expenses;
    }
};

const std::optional<QString> none;

TEST(CategoryCorrectionServiceTest, WeightsAndTies) {
    struct Case {
        const char* what;
        std::vector<StoreHistoryExpense> newestFirst;
        QString want;
    };
    // The third field is the category the scan first suggested. A hand entry counts 1, a scan
    // whose category was changed 1.5, and everything else 0.5. In the case where totals add up, a
    // gets 1 + 0.5 + 1 = 2.5 and b gets 1 + 0.5 = 1.5.
    const Case cases[] = {
        {"no history keeps the AI's choice", {}, "ai"},
        {"one hand-entered expense", {{"food", "manual", none}}, "food"},
        {"tie 1.5 : 1.5, the later first occurrence wins",
         {{"food", "manual", none}, {"cafe", "scan", QString("food")}, {"food", "scan", QString("food")}},
         "cafe"},
        {"a corrected scan outweighs a hand entry", {{"food", "manual", none}, {"cafe", "scan", QString("shop")}},
         "cafe"},
        {"kept scans weigh half", {{"food", "manual", none}, {"cafe", "scan", QString("cafe")}}, "food"},
        {"scan without a stored suggestion weighs half",
         {{"cafe", "scan", none}, {"cafe", "scan", none}, {"cafe", "scan", none}, {"food", "manual", none}},
         "cafe"},
        {"other sources weigh half, tie goes to the later",
         {{"food", "import", none}, {"cafe", "scan", QString("cafe")}}, "cafe"},
        {"totals add up per category",
         {{"a", "manual", none}, {"b", "manual", none}, {"a", "scan", none}, {"b", "import", none},
          {"a", "manual", none}},
         "a"},
        {"the AI's own id is no part of the vote", {{"food", "scan", QString("food")}}, "food"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CategoryCorrectionService::voteCategory("ai", c.newestFirst), c.want);
        auto history = std::make_shared<FakeStoreHistory>();
        history->expenses = c.newestFirst;
        EXPECT_EQ(CategoryCorrectionService(history).correctCategory("ai", "Store"), c.want);
    }
}

TEST(CategoryCorrectionServiceTest, NormalisedStoreAskedForAtMostFiveExpenses) {
    auto history = std::make_shared<FakeStoreHistory>();
    const CategoryCorrectionService service(history);
    service.correctCategory("ai", u"  Star Bucks\t강남\u3000점 "_qs);
    // Blanks go from inside the name as well as its ends, including the tab and the wide U+3000
    // space, and Latin letters become lower case.
    EXPECT_EQ(history->askedStores, QStringList{"starbucks강남점"});
    EXPECT_EQ(history->askedLimit, 5);
}

TEST(CategoryCorrectionServiceTest, BlankStoreAndErrorsKeepTheAisChoice) {
    auto history = std::make_shared<FakeStoreHistory>();
    history->expenses = {{"food", "manual", none}};
    const CategoryCorrectionService service(history);
    EXPECT_EQ(service.correctCategory("ai", " \t "), "ai");
    EXPECT_TRUE(history->askedStores.isEmpty());  // no read for a blank name

    history->fail = true;
    // The read error does not reach the caller, and the stored "food" entry has no say.
    EXPECT_EQ(service.correctCategory("ai", "Store"), "ai");
    EXPECT_EQ(CategoryCorrectionService::normalizeStore("   "), "");
}

}  // namespace
}  // namespace quillet
