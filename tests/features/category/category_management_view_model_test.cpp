/*
 * Drives a category management view model against a real SQL store: tests send intents, then check
 * the loaded state, the stored rows and the recorded analytics events. The fixture seeds five
 * categories before it reads the view model and waits for the loaded state, so its tests start
 * from a known list. The database instance and the CategoryService cache outlive a single test, so
 * the cache is reset on both sides of one. A separate table test, without the fixture, checks how
 * message keys become texts for the user.
 */
#include "features/category/presentation/category_management_view_model.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/category/data/category_store_provider.h"
#include "features/category/presentation/category_management_messages.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

// Keeps the list's order, so comparing the result checks the sequence as well as the members.
QStringList namesOf(const QList<Category>& categories) {
    QStringList names;
    for (const Category& category : categories) names << category.name;
    return names;
}

class CategoryManagementViewModelTest : public ::testing::Test {
protected:
    // The cache is reset first so that categories left by an earlier test are not served here. The
    // database is awaited before db() is used, because db() dereferences the opened database.
    CategoryManagementViewModelTest() {
        CategoryService::resetCacheForTesting();
        awaitTask(ExpenseDatabase::instance().database());
        // Four custom categories A-D and "other".
        db().execute(QStringLiteral("DELETE FROM categories"));
        const char* names[] = {"A", "B", "C", "D"};
        // Each id is the lowercased name, so "A" is stored under "a", and sortOrder 0 to 3 equals
        // the position in the list.
        for (int i = 0; i < 4; ++i) {
            db().insert(QStringLiteral("categories"), Row{{"id", QString::fromLatin1(names[i]).toLower()},
                                                          {"name", QString::fromLatin1(names[i])}, {"emoji", "restaurant"},
                                                          {"sortOrder", i}, {"isDefault", 0}});
        }
        // The sortOrder of 999 keeps this row behind the custom ones, and isDefault marks the
        // category that the delete test expects to be refused.
        db().insert(QStringLiteral("categories"),
                    Row{{"id", "other"}, {"name", "Other"}, {"emoji", "more_horiz"}, {"sortOrder", 999}, {"isDefault", 1}});
        // Read only after the seeding, so that the first load finds the five rows.
        viewModel = container.read(categoryManagementViewModelProvider(LedgerRef::personal()));
        // EXPECT and not ASSERT, because a fatal assertion cannot return from a constructor.
        EXPECT_TRUE(test::processEventsUntil([this] { return loaded() != nullptr; }));
    }
    ~CategoryManagementViewModelTest() override { CategoryService::resetCacheForTesting(); }

    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // Null while the state is not the loaded one. The pointer goes into the view model's current
    // state, so fetch it again after each intent instead of keeping it.
    const CategoryManagementLoaded* loaded() const { return std::get_if<CategoryManagementLoaded>(&viewModel->state()); }
    // Waits until the intent's task has ended, so state and store can be checked on the next line.
    void run(CategoryManagementIntent intent) { awaitTask(viewModel->onIntent(std::move(intent))); }
    int storedCount() { return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM categories")).toInt(); }
    // The id must exist, since the result is dereferenced unchecked.
    Category category(const QString& id) { return *CategoryService::getCategorySync(id); }

    test::DatabaseTestEnv env;
    test::RecordedAnalytics analytics;
    ProviderContainer container;
    std::shared_ptr<CategoryManagementViewModel> viewModel;
};

TEST_F(CategoryManagementViewModelTest, NamesAreValidatedBeforeTheStore) {
    struct Case {
        CategoryManagementIntent intent;
        std::optional<QString> error;
        std::optional<QString> success;
        int storedAfter;
    };
    // The cases run in order on one view model and build on each other. The third adds the sixth
    // row, so the later ones still expect 6 and the message "Category added".
    const Case cases[] = {
        {AddCategory{"   ", "pets"}, "Please enter a category name", std::nullopt, 5},
        {AddCategory{"A", "pets"}, "Category name already exists", std::nullopt, 5},
        {AddCategory{" a ", "pets"}, std::nullopt, "Category added", 6},  // case counts: "a" is new
        // A validation error keeps the message of the last success.
        {UpdateCategory{"b", "C", "pets"}, "Category name already exists", "Category added", 6},
        {UpdateCategory{"b", "  ", "pets"}, "Please enter a category name", "Category added", 6},
    };
    for (const Case& c : cases) {
        run(c.intent);
        ASSERT_TRUE(loaded());
        EXPECT_EQ(loaded()->errorMessage, c.error);
        EXPECT_EQ(loaded()->successMessage, c.success);
        EXPECT_EQ(storedCount(), c.storedAfter);
    }
    // An exact match on "a" shows that the blanks around " a " were trimmed before storing.
    EXPECT_TRUE(namesOf(loaded()->categories).contains("a"));

    // The edited category may keep its own name; only the icon changed.
    run(OpenEditDialog{category("b")});
    run(UpdateCategory{"b", "B", "pets"});
    EXPECT_EQ(loaded()->successMessage, "Category updated");
    EXPECT_FALSE(loaded()->editingCategory);
    // One event for three updates: the two rejected ones above recorded nothing.
    ASSERT_EQ(analytics.count("category_edited"), 1);
    // Category "b" was seeded with the icon "restaurant" and keeps its name "B", so the icon is
    // the only field reported.
    EXPECT_EQ(analytics.named("category_edited")[0]["fields_changed"], "emoji");
    ASSERT_EQ(analytics.count("category_created"), 1);
    const Json created = analytics.named("category_created")[0];
    EXPECT_EQ(created["category_name"], "a");
    EXPECT_EQ(created["is_budget_excluded"], false);
    EXPECT_EQ(created["ledger_scope"], "personal");
}

TEST_F(CategoryManagementViewModelTest, DeletingCountsMovesToOtherAndReportsIt) {
    db().insert(QStringLiteral("expenses"), Row{{"store", "s"}, {"amount", 1.0}, {"categoryId", "a"}, {"date", qint64(1)}});
    db().insert(QStringLiteral("expenses"), Row{{"store", "s"}, {"amount", 1.0}, {"categoryId", "a"}, {"date", qint64(2)}});
    // This expense is soft-deleted, so the dialog must count 2 expenses and not 3.
    db().insert(QStringLiteral("expenses"),
                Row{{"store", "s"}, {"amount", 1.0}, {"categoryId", "a"}, {"date", qint64(3)}, {"deleted_at", "2025-01-01"}});

    run(OpenDeleteDialog{category("other")});
    EXPECT_EQ(loaded()->errorMessage, "Default category cannot be deleted");
    EXPECT_FALSE(loaded()->deleteInfo);

    run(OpenDeleteDialog{category("a")});
    ASSERT_TRUE(loaded()->deleteInfo);
    EXPECT_EQ(loaded()->deleteInfo->expenseCount, 2);
    EXPECT_FALSE(loaded()->errorMessage);  // a successful count clears both messages
    EXPECT_EQ(namesOf(loaded()->getMovableCategories("a")), (QStringList{"B", "C", "D", "Other"}));

    run(DeleteCategory{"a", std::nullopt});
    EXPECT_EQ(loaded()->successMessage, "Category deleted");
    EXPECT_FALSE(loaded()->deleteInfo);
    // The query does not filter on deleted_at, so a result of 2 also shows that the soft-deleted
    // expense was not moved. No target was given, and the expenses still went to "other".
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE categoryId = 'other'")).toInt(), 2);
    ASSERT_EQ(analytics.count("category_deleted"), 1);
    EXPECT_EQ(analytics.named("category_deleted")[0]["category_name"], "A");

    // A failed delete keeps the dialog open with its count and shows why.
    run(OpenDeleteDialog{category("b")});
    // The trigger aborts every later delete from the table, which makes the store fail without a
    // fake.
    db().exec(QStringLiteral("CREATE TRIGGER keep_b BEFORE DELETE ON categories BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    run(DeleteCategory{"b", QStringLiteral("other")});
    ASSERT_TRUE(loaded()->deleteInfo);
    EXPECT_FALSE(loaded()->isProcessing);
    EXPECT_TRUE(loaded()->errorMessage->startsWith("Failed to delete category: "));
    // The state keeps the store's reason after the prefix; the text for the user drops it.
    EXPECT_EQ(localizeCategoryManagementMessage(AppLanguage::English, *loaded()->errorMessage), "Failed to delete category");
}

TEST_F(CategoryManagementViewModelTest, ReorderShowsAtOnceAndAFailureRestoresSilently) {
    // The target index counts after the removal: taking A out of A, B, C, D and inserting it at 2
    // in B, C, D gives B, C, A, D.
    run(ReorderCategories{0, 2});
    EXPECT_EQ(namesOf(loaded()->categories), (QStringList{"B", "C", "A", "D", "Other"}));
    EXPECT_FALSE(loaded()->errorMessage || loaded()->successMessage);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT sortOrder FROM categories WHERE id = 'a'")).toInt(), 2);
    // Reordering leaves the default category's sortOrder alone, so it stays last.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT sortOrder FROM categories WHERE id = 'other'")).toInt(), 999);

    db().exec(QStringLiteral("CREATE TRIGGER frozen BEFORE UPDATE ON categories BEGIN SELECT RAISE(ABORT, 'frozen'); END"));
    // If it were kept, this move would give D, B, C, A. The store rejects the update, so the
    // earlier order must come back.
    run(ReorderCategories{3, 0});
    EXPECT_EQ(namesOf(loaded()->categories), (QStringList{"B", "C", "A", "D", "Other"}));
    EXPECT_FALSE(loaded()->errorMessage);
    EXPECT_EQ(analytics.count("category_edited"), 0);
}

// Covers fixed keys, a failure prefix whose detail is dropped, error codes before a colon, and an
// unknown text that passes through unchanged.
TEST(CategoryManagementMessagesTest, KeysAndFailuresInTheUsersLanguage) {
    const std::tuple<QString, AppLanguage, QString> cases[] = {
        {"Category added", AppLanguage::Japanese, "カテゴリーが追加されました"},
        {"Category name already exists", AppLanguage::English, "This category name already exists"},
        {"Default category cannot be deleted", AppLanguage::Korean, "기본 카테고리는 삭제할 수 없습니다"},
        {"Failed to add category: disk full", AppLanguage::Korean, "카테고리 추가에 실패했습니다"},
        {"not_authorized: Failed to delete shared category", AppLanguage::English, "Only the owner and admins can do this."},
        {"duplicate_unique: Failed to add shared category", AppLanguage::Japanese, "すでに存在するカテゴリー名です"},
        {"Move target shared category not found", AppLanguage::English,
         "Can't delete: there is no other category to move expenses to. Create another category first."},
        {"Something else", AppLanguage::Japanese, "Something else"},
    };
    for (const auto& [message, language, want] : cases)
        EXPECT_EQ(localizeCategoryManagementMessage(language, message), want) << message.toStdString();
}

}  // namespace
}  // namespace quillet
