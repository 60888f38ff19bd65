/*
 * Checks which category a queued expense is saved under and which one is recorded as the AI's
 * suggestion. The parsed id and name are first reduced to one candidate by looking them up in the
 * category cache. That candidate then meets the store's past expenses through the correction
 * service, unless the user has edited the item. The cache is shared static state, so the fixture
 * fills it before each test and resets it afterwards.
 */
#include "features/batch/domain/queue_save_category_resolver.h"

#include "services/category_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// A store's past expenses as the expense store would hand them over.
class FixedHistory : public StoreCategoryHistory {
public:
    explicit FixedHistory(std::vector<StoreHistoryExpense> expenses) : _expenses(std::move(expenses)) {}
    // Ignores the requested count and gives the same expenses for any store, so what a test sees
    // depends on whether the history is asked, not on the key. The key is recorded for checking.
    std::vector<StoreHistoryExpense> newestAtStore(const QString& normalizedStore, int) override {
        lastStore = normalizedStore;
        return _expenses;
    }
    QString lastStore;

private:
    std::vector<StoreHistoryExpense> _expenses;
};

class QueueSaveCategoryResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "카페", .emoji = "coffee"},
                                       Category{.id = "other", .name = "기타", .emoji = "more"}});
    }
    // Keeps these categories from leaking into later tests of the same process.
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    static ParsedExpenseData parsed(std::optional<QString> categoryId, const QString& categoryName) {
        ParsedExpenseData data;
        data.categoryId = std::move(categoryId);
        data.category = categoryName;
        return data;
    }
};

TEST_F(QueueSaveCategoryResolverTest, TheCandidateIsAKnownIdThenAKnownNameThenOther) {
    struct Case {
        std::optional<QString> id;
        QString name;
        QString candidate;
    };
    // Ids are trimmed before the lookup. An unknown id such as "deleted-id" does not end the
    // search: with the name 식비 it still gives "food", and with no usable name it gives "other".
    const Case cases[] = {
        {"cafe", "식비", "cafe"},
        {" cafe ", "", "cafe"},
        {"deleted-id", "식비", "food"},
        {"deleted-id", "", "other"},
        {std::nullopt, "카페", "cafe"},
        {"", "없는 이름", "other"},
        {"   ", "", "other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueueSaveCategoryResolver::parsedCandidateId(parsed(c.id, c.name)), c.candidate)
            << c.id.value_or("<none>").toStdString() << " / " << c.name.toStdString();
}

TEST_F(QueueSaveCategoryResolverTest, AnUnloadedCacheGivesOther) {
    // Undoes the fill from SetUp. Even an id and name that were known a moment ago then give
    // "other", so the fallback does not depend on the cache holding it.
    CategoryService::resetCacheForTesting();
    EXPECT_EQ(QueueSaveCategoryResolver::parsedCandidateId(parsed("cafe", "카페")), "other");
}

TEST_F(QueueSaveCategoryResolverTest, TheStoresHistoryOutvotesTheCandidateUnlessTheUserEdited) {
    // Two hand-entered cafe expenses at this store outweigh the AI.
    auto history = std::make_shared<FixedHistory>(
        std::vector<StoreHistoryExpense>{{"cafe", "manual", std::nullopt}, {"cafe", "manual", std::nullopt}});
    // The test keeps its own pointer to the history so that it can read the recorded key after the
    // calls.
    const CategoryCorrectionService correction(history);
    struct Case {
        const char* name;
        QString store;
        bool edited;
        std::optional<QString> aiCategoryId;
        QueueSaveCategoryResolution resolution;
    };
    // Each resolution lists the category first and the suggestion second. An unedited item records
    // the candidate "food" as its suggestion even when history changes the category to "cafe". An
    // edited item keeps "food" and passes the stored AI reading through, including an absent one.
    const Case cases[] = {
        {"corrected by history", "Star Bucks", false, "food", {"cafe", "food"}},
        {"empty store", "", false, "food", {"food", "food"}},
        {"edited keeps its category and the stored AI reading", "Star Bucks", true, "other", {"food", "other"}},
        {"edited without an AI reading", "Star Bucks", true, std::nullopt, {"food", std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QueueSaveCategoryResolver::resolve("food", correction, c.aiCategoryId, c.store, c.edited), c.resolution)
            << c.name;
    }
    // "Star Bucks" reaches the history in lower case and without its space.
    EXPECT_EQ(history->lastStore, "starbucks");
}

TEST_F(QueueSaveCategoryResolverTest, WithoutHistoryTheCandidateIsBothCategoryAndSuggestion) {
    const CategoryCorrectionService correction(std::make_shared<FixedHistory>(std::vector<StoreHistoryExpense>{}));
    const QueueSaveCategoryResolution expected{"food", "food"};
    // The stored AI reading "cafe" is passed in but does not appear in the result: for an unedited
    // item the suggestion is the candidate.
    EXPECT_EQ(QueueSaveCategoryResolver::resolve("food", correction, "cafe", "GS25", false), expected);
}

}  // namespace
}  // namespace quillet::test
