/*
 * Drives the income providers through a container over the fixture's database, and checks the
 * income search link on its own. Incomes are saved through the repository and categories are
 * changed with raw SQL, both behind the container's back. A test that has already read a provider
 * therefore calls notifyExpenseDataChanged before it expects a new answer. Providers are read
 * through their futures while a listener is attached.
 */
#include "income_store_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_day_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_search_nav.h"
#include "platform/state/provider_container.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class IncomeProvidersTest : public IncomeStoreTest {
protected:
    // ASSERT_TRUE returns from this helper only: after a failed save the test body goes on, and
    // its later expectations fail too.
    void saveAt(const QString& id, const QDateTime& when) { ASSERT_TRUE(repository.save(income(id, when.toMSecsSinceEpoch())).isSuccess()); }
    // The watcher is local, so it outlives the wait and is destroyed on return; each call listens
    // anew.
    template <typename P>
    auto awaited(const P& provider) {
        // Watched while awaited, as a screen would watch it.
        QObject watcher;
        container.listen(provider, &watcher, [](const auto&) {});
        return awaitTask(container.future(provider));
    }

    // Declared in the derived fixture, so it is destroyed before the members of the base fixture.
    ProviderContainer container;
};

TEST_F(IncomeProvidersTest, ADayRunsFromMidnightToItsLastMillisecond) {
    const QDate day(2025, 3, 9);
    // The first two times are the outermost milliseconds of 9 March; the third comes one
    // millisecond after 23:59:59.999 and must fall to the 10th.
    saveAt("last-ms", QDateTime(day, QTime(23, 59, 59, 999)));
    saveAt("first-ms", QDateTime(day, QTime(0, 0)));
    saveAt("next-day", QDateTime(day.addDays(1), QTime(0, 0)));
    EXPECT_EQ(idsOf(awaited(dateIncomesProvider(day))), (QStringList{"last-ms", "first-ms"}));

    // The month providers take any date of the month: 31 March here and 1 March below both cover
    // March, while 1 April gives an empty map.
    const QMap<QDate, QList<Income>> byDay = awaited(monthlyIncomesByDayProvider(QDate(2025, 3, 31)));
    EXPECT_EQ(byDay.keys(), (QList<QDate>{day, day.addDays(1)}));
    EXPECT_EQ(idsOf(byDay[day]), (QStringList{"last-ms", "first-ms"}));
    EXPECT_TRUE(awaited(monthlyIncomesByDayProvider(QDate(2025, 4, 1))).isEmpty());
    EXPECT_EQ(awaited(monthlyIncomesProvider(QDate(2025, 3, 1))).size(), 3);
}

TEST_F(IncomeProvidersTest, AnyIncomeFollowsTheStoreAfterEachDataChange) {
    QObject watcher;
    container.listen(hasAnyIncomeProvider, &watcher, [](const AsyncValue<bool>&) {});
    EXPECT_FALSE(awaitTask(container.future(hasAnyIncomeProvider)));
    saveAt("salary", QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    notifyExpenseDataChanged(container);
    EXPECT_TRUE(awaitTask(container.future(hasAnyIncomeProvider)));
}

TEST_F(IncomeProvidersTest, ADeletedCategoryKeepsItsNameAndNoIdHasNone) {
    database->execute("UPDATE income_categories SET name = 'Bonus', deleted_at = 'x' WHERE id = 'income_bonus'");
    EXPECT_EQ(awaited(incomeCategoryNameProvider(QString("income_bonus"))), "Bonus");
    // An unknown id and a null id both give no name, not an error.
    EXPECT_EQ(awaited(incomeCategoryNameProvider(QString("unknown"))), std::nullopt);
    EXPECT_EQ(awaited(incomeCategoryNameProvider(QString())), std::nullopt);
    // The soft-deleted category is missing from the list although its name was still found above.
    EXPECT_EQ(awaited(incomeCategoriesProvider).size(), 3);
}

// A saved income raises the data version but leaves the categories: they
// are not read again then. Any write of their table is seen at the next
// data version: a rename, the synchronisation's raw update, a whole-table
// delete (the purge at sign-out).
TEST_F(IncomeProvidersTest, TheCategoriesAreReadAgainOnlyAfterAWriteOfTheirTable) {
    QObject watcher;
    int reports = 0;
    container.listen(incomeCategoriesProvider, &watcher, [&](const AsyncValue<QList<IncomeCategory>>&) { ++reports; });
    const auto names = [&] {
        QStringList list;
        for (const IncomeCategory& category : awaitTask(container.future(incomeCategoriesProvider))) list << category.name;
        return list;
    };
    const QStringList seeded = names();
    // With at least two categories the soft delete leaves a non-empty list, which sets it apart
    // from the whole-table delete.
    ASSERT_GE(seeded.size(), 2);
    // Taken after the first read has finished, so the reports of loading are not counted against
    // the save.
    const int settled = reports;
    saveAt("salary", QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    notifyExpenseDataChanged(container);
    // Runs the events already queued; a report still waiting there would otherwise come after the
    // check and go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, settled);
    EXPECT_EQ(names(), seeded);

    struct Case {
        const char* what;
        const char* sql;
        qsizetype count;
    };
    // The cases run on one database and build on each other: four seeded categories would give 4,
    // then 3, then 0.
    const Case cases[] = {
        {"a rename", "UPDATE income_categories SET name = 'Pay' WHERE id = 'income_bonus'", seeded.size()},
        {"a soft delete", "UPDATE income_categories SET deleted_at = 'x' WHERE id = 'income_bonus'", seeded.size() - 1},
        {"a whole-table delete", "DELETE FROM income_categories", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database->execute(QString::fromLatin1(c.sql));
        notifyExpenseDataChanged(container);
        const QStringList now = names();
        EXPECT_EQ(now.size(), c.count);
        if (c.count == seeded.size()) EXPECT_TRUE(now.contains("Pay"));
    }
}

TEST(IncomeSearchNavTest, TheLinkEncodesTimesAndSortsTheCategories) {
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 5, 31), QTime(23, 59, 59, 999));
    const QString base =
        "/expense/search?autoFocus=false&mode=income&cycleStart=2024-05-01T00%3A00%3A00.000&cycleEnd=2024-05-31T23%3A59%3A59.999";
    // Both orders of the ids give a%2Cb, so one selection has one link.
    EXPECT_EQ(IncomeSearchNav::rangeUrl(start, end, QStringList{"b", "a"}), base + "&categoryIds=a%2Cb");
    EXPECT_EQ(IncomeSearchNav::rangeUrl(start, end, QStringList{"a", "b"}), base + "&categoryIds=a%2Cb");
    EXPECT_EQ(IncomeSearchNav::rangeUrl(start, end, QStringList{}), base);
    // No list adds no categoryIds, just as an empty one does. In the group id the space becomes
    // %20 and the parentheses stay.
    EXPECT_EQ(IncomeSearchNav::rangeUrl(start, end, std::nullopt, LedgerRef::shared("g 1(x)")), base + "&groupId=g%201(x)");
}

}  // namespace
}  // namespace quillet::test
