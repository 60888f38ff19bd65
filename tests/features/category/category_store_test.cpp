/*
 * Checks the personal category store against a real database, together with the notifier it
 * publishes to, the synchronous lookups of the category service and the provider that chooses a
 * store for a ledger. A change goes through the store into the tables, comes back as the whole
 * category list, and the same list appears in the notifier. Tasks are awaited before the next
 * step, so rows, cache and notifier can be compared at once. The last test needs no database, as
 * it calls a static function on lists built by hand.
 */
#include "features/category/data/category_store_provider.h"
#include "features/category/data/personal_category_store.h"

#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"
#include "services/category_service.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

QStringList idsOf(const QList<Category>& categories) {
    QStringList ids;
    for (const Category& category : categories) ids << category.id;
    return ids;
}

class CategoryStoreTest : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the installed clock pointer is valid. The
    // cache is cleared before the database is opened, and the open is awaited so that db() can be
    // used straight away.
    CategoryStoreTest() {
        Clock::install(&clock);
        CategoryService::resetCacheForTesting();
        awaitTask(ExpenseDatabase::instance().database());
    }
    // The body of a destructor runs before the members are destroyed, so the global clock pointer
    // is withdrawn while the fake clock still exists.
    ~CategoryStoreTest() override {
        Clock::install(nullptr);
        CategoryService::resetCacheForTesting();
    }
    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // Returns the new row id. The timestamps are fixed at 1 March, nine days before the fake
    // clock, so a row touched by the store is recognised by its updated_at. A deleted expense
    // keeps its row and merely gets a deleted_at.
    qint64 addExpense(const QString& categoryId, bool deleted = false) {
        return db().insert(QStringLiteral("expenses"),
                           Row{{"store", "s"}, {"amount", 1000.0}, {"categoryId", categoryId}, {"date", qint64(1741600000000)},
                               {"created_at", "2025-03-01T00:00:00.000"}, {"updated_at", "2025-03-01T00:00:00.000"},
                               {"deleted_at", deleted ? QVariant("2025-03-02T00:00:00.000") : QVariant()}});
    }
    // The id must exist, since the result is dereferenced. Soft-deleted rows are found too, which
    // the check on the deleted expense needs.
    Row expense(qint64 id) { return *db().queryFirst(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id}); }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    CategoriesNotifier notifier;
    // Holds a pointer to the notifier, so it has to be declared after it: members are destroyed in
    // reverse order.
    PersonalCategoryStore store{CategoryService::instance(), CategoryExpenseLinks(ExpenseDatabase::instance()), &notifier};
};

TEST_F(CategoryStoreTest, DeletingMovesLiveExpensesToOtherWhichStays) {
    const qint64 live = addExpense("cafe");
    const qint64 gone = addExpense("cafe", /*deleted=*/true);
    EXPECT_EQ(awaitTask(store.countLinkedExpenses("cafe")).value(), 1);

    EXPECT_EQ(awaitTask(store.remove("other", "food")).message(), "Default category cannot be deleted");
    // An unknown target fails the whole removal, and the next check shows that the expense was not
    // moved on the way.
    EXPECT_EQ(awaitTask(store.remove("cafe", "nowhere")).message(),
              "Failed to delete category: Move target category not found");
    EXPECT_EQ(expense(live).value("categoryId").toString(), "cafe");

    const auto remaining = awaitTask(store.remove("cafe", "other"));
    ASSERT_TRUE(remaining.isSuccess()) << remaining.message().toStdString();
    EXPECT_FALSE(idsOf(remaining.value()).contains("cafe"));
    EXPECT_EQ(idsOf(remaining.value()).last(), "other");
    // The move counts as an edit: the row is marked dirty and takes the fake clock's time, 09:00
    // on 10 March, as its updated_at. The soft-deleted expense below keeps its old category.
    const Row moved = expense(live);
    EXPECT_EQ(moved.value("categoryId").toString(), "other");
    EXPECT_EQ(moved.value("is_dirty").toInt(), 1);
    EXPECT_EQ(moved.value("updated_at").toString(), "2025-03-10T09:00:00.000");
    EXPECT_EQ(expense(gone).value("categoryId").toString(), "cafe");
    EXPECT_EQ(idsOf(notifier.state().valueOr({})), idsOf(remaining.value()));

    // A category without expenses is deleted all the same.
    ASSERT_TRUE(awaitTask(store.remove("medical", "other")).isSuccess());
    EXPECT_FALSE(CategoryService::getCategorySync("medical"));
}

TEST_F(CategoryStoreTest, ChangesReturnTheWholeListAndPublishIt) {
    const qsizetype count = awaitTask(store.getAll()).value().size();
    EXPECT_EQ(awaitTask(store.add("Travel", "flight")).value().size(), count + 1);
    EXPECT_EQ(awaitTask(store.add("Travel", "pets")).value().size(), count + 1);  // same name: nothing added
    const QString otherName = CategoryService::getNameSync("other");
    // Renaming "other" is not an error, but its name stays. It is read with last() because that
    // category sorts behind the rest.
    EXPECT_EQ(awaitTask(store.update("other", "Misc", "pets")).value().last().name, otherName);
    const QList<Category> budgeted = awaitTask(store.updateBudget("food", 30000)).value();
    EXPECT_EQ(budgeted.first().budgetAmount, 30000);

    QList<Category> reversed = awaitTask(store.getAll()).value();
    std::reverse(reversed.begin(), reversed.end());  // "other" first
    ASSERT_TRUE(awaitTask(store.reorder(reversed)).isSuccess());
    // Positions in the list become sortOrder, except for "other": here it stands at index 0 and is
    // stored as 999, while the category at index 1 is stored as 1.
    for (int i = 0; i < reversed.size(); ++i) {
        const int order = db().queryValue(QStringLiteral("SELECT sortOrder FROM categories WHERE id = ?"), {reversed[i].id}).toInt();
        EXPECT_EQ(order, reversed[i].id == "other" ? 999 : i) << reversed[i].id.toStdString();
    }
    // The published list follows the order handed in, with "other" first, although its stored
    // sortOrder would put it last.
    EXPECT_EQ(idsOf(notifier.state().valueOr({})), idsOf(reversed));
}

TEST_F(CategoryStoreTest, TheNotifierLoadsAtCreationAndRefreshes) {
    ProviderContainer container;
    const std::shared_ptr<CategoriesNotifier> categories = container.read(categoriesProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return categories->state().hasValue(); }));
    EXPECT_EQ(categories->state()->size(), 7);
    // Written past the service, so neither cache nor notifier learns of the new name until
    // refresh() reads the table again.
    db().execute(QStringLiteral("UPDATE categories SET name = 'Groceries' WHERE id = 'food'"));
    awaitTask(categories->refresh());
    EXPECT_EQ(CategoryService::getNameSync("food"), "Groceries");
    // With the table gone the next read fails, which shows how a refresh handles an error: the
    // notifier reports it and the synchronous names stay usable.
    db().exec(QStringLiteral("ALTER TABLE categories RENAME TO categories_away"));
    awaitTask(categories->refresh());
    EXPECT_TRUE(categories->state().hasError());
    EXPECT_EQ(CategoryService::getNameSync("food"), "Groceries");  // the cache keeps its list
}

TEST_F(CategoryStoreTest, TheProviderPicksTheStoreAndSeedsSharedLedgersInTheirLanguage) {
    struct Case {
        QLocale locale;
        QStringList names;
    };
    // French stands for a locale without names of its own and gets the English ones.
    const Case cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan), {"食費", "カフェ", "交通費", "買い物", "生活費", "医療費", "その他"}},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), {"식비", "카페", "교통", "쇼핑", "생활비", "의료", "기타"}},
        {QLocale(QLocale::French, QLocale::France), {"Food", "Cafe", "Transport", "Shopping", "Living", "Medical", "Other"}},
    };
    for (const Case& c : cases) {
        QString seededGroup;
        QList<DefaultCategory> seeds;
        // The replaced factory records the group and the seeds it is given, then returns a
        // personal store merely to have a valid result. It captures the two locals by reference,
        // so they are declared before the container.
        ProviderContainer container({appLocaleProvider.overrideWithValue(c.locale),
                                     sharedCategoryStoreFactoryProvider.overrideWithValue(
                                         [&](ProviderContainer&, const QString& group, const QList<DefaultCategory>& given) {
                                             seededGroup = group;
                                             seeds = given;
                                             return std::make_shared<PersonalCategoryStore>(
                                                 CategoryService::instance(), CategoryExpenseLinks(ExpenseDatabase::instance()), nullptr);
                                         })});
        container.read(categoryStoreProvider(LedgerRef::shared(QString())));  // an empty id is still a shared ledger
        EXPECT_EQ(seededGroup, QString(""));
        QStringList names;
        for (const DefaultCategory& seed : seeds) names << seed.name;
        EXPECT_EQ(names, c.names);
        ASSERT_EQ(seeds.size(), 7);
        EXPECT_EQ(seeds.last().id, "other");
        EXPECT_EQ(seeds.last().sortOrder, 999);
        EXPECT_TRUE(seeds.last().isDefault);
        EXPECT_EQ(container.read(categoryStoreProvider(LedgerRef::personal()))->ledgerScope(), "personal");
    }
}

TEST(CategoryStoreTargetTest, TheDefaultMoveTargetIsTheFirstOtherDefaultCategory) {
    const auto category = [](const char* id, bool isDefault) {
        Category c;
        c.id = QString::fromLatin1(id);
        c.isDefault = isDefault;
        return c;
    };
    const QList<Category> withOther{category("food", false), category("other", true)};
    // The target is the first default category whose id differs from the deleted one. Deleting
    // "other" from the first list leaves no default, so there is no target; in the last list "a"
    // is itself a default but is passed over, which gives "other".
    const std::tuple<QList<Category>, QString, std::optional<QString>> cases[] = {
        {withOther, "food", "other"},
        {withOther, "other", std::nullopt},
        {{category("food", false), category("cafe", false)}, "food", std::nullopt},
        {{category("a", true), category("other", true)}, "a", "other"},
    };
    for (const auto& [list, deleted, want] : cases) EXPECT_EQ(CategoryStore::defaultMoveTargetId(list, deleted), want);
}

}  // namespace
}  // namespace quillet
