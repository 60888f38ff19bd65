/*
 * Tests the categories that members of a shared group give to their incomes: naming rules, sort
 * order, seeding, and refreshing from the backend. Most calls go through the repository, and the
 * tests then look at its answers, the backend rows or the request log. A few rows are planted
 * directly on the backend or in the local table to create states that another device or an unsent
 * change would leave. The last test works through the store, which binds the repository to one
 * group and one user.
 */
#include "features/shared_ledger/data/shared_income_category_repository_impl.h"

#include "features/shared_ledger/data/shared_income_category_store.h"
#include "features/shared_ledger/data/shared_income_repository_impl.h"
#include "shared_income_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

const QString kCategoriesTable = QStringLiteral("sync_shared_income_categories");

QStringList namesOf(const QList<SharedIncomeCategory>& categories) {
    QStringList names;
    for (const SharedIncomeCategory& category : categories) names << category.name;
    return names;
}

class SharedIncomeCategoryRepositoryTest : public test::SharedIncomeFixture {
protected:
    // The base set-up must run first, because it creates the client in me that the repository is
    // built on.
    void SetUp() override {
        SharedIncomeFixture::SetUp();
        repository = std::make_shared<SharedIncomeCategoryRepositoryImpl>(ExpenseDatabase::instance(), me);
    }
    // Reads the categories of my own group unless another is named. A failed read is reported as a
    // test failure and gives an empty list, so the caller carries on.
    QList<SharedIncomeCategory> live(const QString& inGroup = {}) {
        const auto read = await(repository->getCategories(inGroup.isEmpty() ? group : inGroup));
        EXPECT_TRUE(read.isSuccess()) << read.message().toStdString();
        return read.valueOr({});
    }
    // Folds both outcomes into one text, so a table of cases can compare a granted sort order and
    // an error message in the same way.
    QString added(const QString& name) {
        const auto result = await(repository->addCategory(group, name));
        return result.isSuccess() ? QStringLiteral("<added %1>").arg(result.value().sortOrder) : result.message();
    }
    // Inserts and updates may go out as either method, so both are counted; reads are not.
    int writesTo(const QString& table) {
        return backend().requestLog().count("POST", QStringLiteral("/rest/v1/") + table) +
               backend().requestLog().count("PATCH", QStringLiteral("/rest/v1/") + table);
    }
    // Goes straight to the backend without the repository, so the name checks are skipped and the
    // sort order can be chosen freely, gaps included.
    void backendCategory(const QString& id, const QString& name, int sortOrder) {
        Json row = Json::object();
        row["group_id"] = toStd(group);
        row["cloud_id"] = toStd(id);
        row["name"] = toStd(name);
        row["sort_order"] = sortOrder;
        row["is_seed"] = 0;
        backend().writeRow(kCategoriesTable, row);
    }

    std::shared_ptr<SharedIncomeCategoryRepositoryImpl> repository;
};

// Length is measured in UTF-16 units with a limit of 20. Ten emoji of two units each just fit,
// while eleven make 22 and are refused. Duplicates are found after trimming and without regard to
// case.
TEST_F(SharedIncomeCategoryRepositoryTest, NamesAreCheckedByLengthInUnitsAndByCaseBlindDuplicates) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    struct Case {
        const char* what;
        QString name;
        QString outcome;
    };
    const Case cases[] = {
        {"20 units", QString(20, u'a'), "<added 0>"},
        {"21 units", QString(21, u'b'), "Invalid shared income category name"},
        {"10 emoji are 20 units", smile.repeated(10), "<added 1>"},
        {"11 emoji are 22 units", smile.repeated(11), "Invalid shared income category name"},
        {"blanks", QStringLiteral("   "), "Invalid shared income category name"},
        {"new", QStringLiteral("Salary"), "<added 2>"},
        {"another case with blanks", QStringLiteral("  sALARY "), "Duplicate shared income category name"},
    };
    // The cases build on one another and must run in this order. Refused names use up no sort
    // order, so the three accepted ones get 0, 1 and 2, and the last case needs Salary to exist
    // already.
    for (const Case& c : cases) EXPECT_EQ(added(c.name), c.outcome) << c.what;
    EXPECT_EQ(await(repository->addCategory(QStringLiteral(" "), QStringLiteral("x"))).message(), "Shared group id is required");

    const QList<SharedIncomeCategory> categories = live();
    ASSERT_EQ(categories.size(), 3);
    const SharedIncomeCategory salary = categories[2];
    // A category does not count as a duplicate of itself, so changing only the case of its own
    // name is allowed and keeps its sort order.
    const auto ownName = await(repository->renameCategory(salary.id, group, QStringLiteral("SALARY")));
    ASSERT_TRUE(ownName.isSuccess()) << ownName.message().toStdString();
    EXPECT_EQ(ownName.value().sortOrder, 2);
    EXPECT_EQ(namesOf(live()).last(), "SALARY");
    // Twenty capital A's clash with the twenty small ones added by the first case.
    EXPECT_EQ(await(repository->renameCategory(salary.id, group, QString(20, u'A'))).message(), "Duplicate shared income category name");
    EXPECT_EQ(await(repository->renameCategory(QStringLiteral(" "), group, QStringLiteral("x"))).message(),
              "Shared income category id is required");
}

// The new order is the highest plus one, not the number of categories: with 0, 1 and 5 in place
// the next is 6, where counting would give 3.
TEST_F(SharedIncomeCategoryRepositoryTest, TheNextOrderFollowsTheHighest) {
    backendCategory(QStringLiteral("a"), QStringLiteral("A"), 0);
    backendCategory(QStringLiteral("b"), QStringLiteral("B"), 1);
    backendCategory(QStringLiteral("c"), QStringLiteral("C"), 5);
    EXPECT_EQ(added(QStringLiteral("D")), "<added 6>");
    EXPECT_EQ(namesOf(live()), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(SharedIncomeCategoryRepositoryTest, SeedingHappensOnceForThoseWhoMayManage) {
    const QList<DefaultCategory> japanese = DefaultCategories::incomeCategories(QStringLiteral("ja"));
    // Clears the requests made by the set-up, so the counts below cover the seeding alone.
    backend().requestLog().clear();
    const auto seeded = await(repository->ensureSeedCategories(myId, group, japanese));
    ASSERT_TRUE(seeded.isSuccess()) << seeded.message().toStdString();
    EXPECT_EQ(namesOf(seeded.value()), (QStringList{"給料", "ボーナス", "金融所得", "お小遣い"}));
    QStringList ids;
    for (int i = 0; i < seeded.value().size(); ++i) {
        ids << seeded.value()[i].id;
        EXPECT_EQ(seeded.value()[i].sortOrder, i);
        EXPECT_TRUE(seeded.value()[i].isSeed);
        EXPECT_EQ(seeded.value()[i].iconName, "payments");
    }
    // The ids are fixed names that do not depend on the language, unlike the Japanese display
    // names above.
    EXPECT_EQ(ids, (QStringList{"income_salary", "income_bonus", "income_financial", "income_allowance"}));
    EXPECT_EQ(writesTo(kCategoriesTable), 1);  // one request for all four
    EXPECT_EQ(backendRows(kCategoriesTable, group).size(), 4u);

    // All deleted: the group is not seeded again.
    for (const QString& id : ids) ASSERT_TRUE(await(repository->deleteCategory(id, group)).isSuccess());
    backend().requestLog().clear();
    const auto again = await(repository->ensureSeedCategories(myId, group, japanese));
    ASSERT_TRUE(again.isSuccess());
    EXPECT_TRUE(again.value().isEmpty());
    EXPECT_EQ(writesTo(kCategoriesTable), 0);
    // A deleted category still gives its name here, so something that refers to its id can be
    // labelled after the deletion.
    EXPECT_EQ(await(repository->getCategoryNamesIncludingDeleted(group)).value(QStringLiteral("income_bonus")), "ボーナス");

    // A plain member of a new group sends nothing and sees nothing yet.
    const QString theirs = partnersGroup();
    backend().requestLog().clear();
    // Lacking the right to seed is no error: the call succeeds with an empty list.
    const auto member = await(repository->ensureSeedCategories(myId, theirs, japanese));
    ASSERT_TRUE(member.isSuccess()) << member.message().toStdString();
    EXPECT_TRUE(member.value().isEmpty());
    EXPECT_EQ(writesTo(kCategoriesTable), 0);
    EXPECT_TRUE(backendRows(kCategoriesTable, theirs).empty());
    // Nobody signed in: nobody manages.
    EXPECT_TRUE(await(repository->ensureSeedCategories(std::nullopt, theirs, japanese)).value().isEmpty());
}

TEST_F(SharedIncomeCategoryRepositoryTest, RefreshesFollowTheOtherMembersChanges) {
    // The partner is raised to admin first, so the deletion below comes from a member who holds
    // that role.
    ASSERT_TRUE(await(groups->updateMemberRole(group, partner->userId(), QStringLiteral("admin"))).isSuccess());
    const auto salary = await(repository->addCategory(group, QStringLiteral("Salary")));
    ASSERT_TRUE(salary.isSuccess()) << salary.message().toStdString();
    await(partner->softDeleteShared(kCategoriesTable, group, salary.value().id));
    // My desktop added this category and has not been told of the deletion, yet both calls must
    // report it as gone and not act on an outdated local copy.
    EXPECT_EQ(await(repository->deleteCategory(salary.value().id, group)).message(), "Shared income category not found");
    EXPECT_EQ(await(repository->renameCategory(salary.value().id, group, QStringLiteral("Pay"))).message(),
              "Shared income category not found");

    // An empty backend hides every clean local category of the group, not the dirty one.
    const QString other = partnersGroup();
    // Writes to the local table only, so the backend knows nothing of these rows. The id also
    // serves as cloud id and name, which lets the name list below show which rows survived.
    const auto insertLocal = [&](const QString& id, int dirty) {
        db().execute(QStringLiteral("INSERT INTO shared_income_categories (id, group_id, name, cloud_id, is_dirty) VALUES (?, ?, ?, ?, ?)"),
                     {id, other, id, id, dirty});
    };
    insertLocal(QStringLiteral("clean-1"), 0);
    insertLocal(QStringLiteral("clean-2"), 0);
    insertLocal(QStringLiteral("dirty-1"), 1);
    // Reading the list is what triggers the refresh. The dirty row holds a change not yet sent, so
    // its absence from the backend does not mean that it was deleted.
    EXPECT_EQ(namesOf(live(other)), (QStringList{"dirty-1"}));
    // The two clean rows are hidden by a deletion time and stay in the table.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_income_categories WHERE group_id = ? AND deleted_at IS NOT NULL"),
                              {other})
                  .toInt(),
              2);
}

TEST_F(SharedIncomeCategoryRepositoryTest, TheStoreSpeaksForItsGroup) {
    auto incomes = std::make_shared<SharedIncomeRepositoryImpl>(ExpenseDatabase::instance(), me);
    // The user id is passed as a function, so the store can ask for it when needed. The lambda
    // captures the fixture, which outlives this local store.
    SharedIncomeCategoryStore store(repository, incomes, group, DefaultCategories::incomeCategories(QStringLiteral("en")),
                                    [this] { return std::optional<QString>(myId); });
    await(store.ensureSeeds());
    const auto all = await(store.getAll(true));
    ASSERT_TRUE(all.isSuccess()) << all.message().toStdString();
    ASSERT_EQ(all.value().size(), 4);
    EXPECT_EQ(all.value()[0].name, "Salary");
    EXPECT_TRUE(all.value()[0].isSeed);
    ASSERT_TRUE(await(store.rename(all.value()[0], QStringLiteral("Wages"))).isSuccess());
    ASSERT_TRUE(await(store.add(QStringLiteral("Gifts"))).isSuccess());
    EXPECT_EQ(await(store.add(QStringLiteral("gifts"))).message(), "Duplicate shared income category name");
    // No income has been recorded in this test, so the count is a successful 0 and not an error.
    EXPECT_EQ(await(store.countIncomesUsing(QStringLiteral("income_salary"))).value(), 0);
    ASSERT_TRUE(await(store.remove(QStringLiteral("income_bonus"))).isSuccess());
    QStringList names;
    const auto after = await(store.getAll());
    for (const IncomeCategory& category : after.value()) names << category.name;
    // Renaming keeps the first place, removing the bonus closes its gap, and the new category goes
    // to the end.
    EXPECT_EQ(names, (QStringList{"Wages", "Investment", "Allowance", "Gifts"}));
}

}  // namespace
}  // namespace quillet
