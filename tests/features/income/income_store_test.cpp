/*
 * Checks how the income repository and its data source write, read, search and suggest, over a
 * real local database. Most tests save through the repository, then compare its answers with the
 * raw row from stored() and with the pushes recorded by the fixture. The clock stands still until
 * a test moves it, which tells a creation time from a later change. Raw SQL lowers the dirty flags
 * before an update or a delete, so that a flag seen afterwards is the work of that call.
 */
#include "income_store_test_env.h"

#include "support/statement_log.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Local time, noon unless a time is given, so incomes made with the default lie well away from the
// day's bounds.
qint64 at(int year, int month, int day, QTime time = QTime(12, 0)) { return QDateTime(QDate(year, month, day), time).toMSecsSinceEpoch(); }

TEST_F(IncomeStoreTest, SaveStampsNowWritesTheIdAsCloudIdMarksDirtyAndPushes) {
    struct Case {
        QString id;
        bool keepsIt;
    };
    // An empty id is replaced by a random UUID, a given one is kept.
    const Case cases[] = {{"", false}, {"given-id", true}};
    for (const Case& c : cases) {
        Income given = income(c.id, at(2025, 3, 1));
        // A creation time from 2020 that must not survive: the row is expected to carry the
        // clock's time instead.
        given.createdAt = Instant::parse(u"2020-01-01T00:00:00.000");
        // Emptied for each case, so pushes[0] is the push of this save.
        push.pushes.clear();
        const Result<QString> saved = repository.save(given);
        ASSERT_TRUE(saved.isSuccess()) << saved.message().toStdString();
        if (c.keepsIt) EXPECT_EQ(saved.value(), c.id);
        else EXPECT_EQ(QUuid::fromString(saved.value()).version(), QUuid::Random);
        const Row row = stored(saved.value());
        EXPECT_EQ(row.value("cloud_id").toString(), saved.value());
        EXPECT_EQ(row.value("created_at").toString(), now);
        EXPECT_EQ(row.value("updated_at").toString(), now);
        EXPECT_EQ(row.value("is_dirty").toInt(), 1);
        ASSERT_EQ(push.pushes.size(), 1u);
        EXPECT_EQ(push.pushes[0].table, "incomes");
        EXPECT_EQ(push.pushes[0].row.value("id").toString(), saved.value());
    }
    // An id that exists is the database's refusal, not an overwrite.
    const Result<QString> again = repository.save(income("given-id", at(2025, 3, 2)));
    ASSERT_TRUE(again.isFailure());
    EXPECT_TRUE(again.message().startsWith("Failed to save income: ")) << again.message().toStdString();
    EXPECT_TRUE(again.message().contains("UNIQUE constraint failed")) << again.message().toStdString();
    // Still 1 March, although the refused save carried 2 March.
    EXPECT_EQ(stored("given-id").value("date").toLongLong(), at(2025, 3, 1));
}

TEST_F(IncomeStoreTest, UpdateRewritesALiveIncomeOnlyAndKeepsItsCreationTime) {
    ASSERT_TRUE(repository.save(income("live", at(2025, 3, 1))).isSuccess());
    ASSERT_TRUE(repository.save(income("gone", at(2025, 3, 1))).isSuccess());
    ASSERT_TRUE(repository.remove("gone").isSuccess());
    database->execute("UPDATE incomes SET is_dirty = 0");
    // A day after the save, so created_at and updated_at must differ once the update has run.
    clock.setNow(QDateTime(QDate(2025, 3, 11), QTime(8, 0)));
    push.pushes.clear();

    // All three updates report success, even for the deleted and the unknown id. Only the stored
    // rows and the pushes show that nothing was written for those two.
    for (const QString id : {"live", "gone", "unknown"}) {
        // Built anew, not read from the store, so the creation time expected below is the one
        // already stored with the row.
        Income edited = income(id, at(2025, 3, 5), "Bonus", 500000);
        EXPECT_TRUE(repository.update(edited).isSuccess()) << id.toStdString();
    }
    const Row live = stored("live");
    EXPECT_EQ(live.value("source").toString(), "Bonus");
    EXPECT_EQ(live.value("created_at").toString(), now);
    EXPECT_EQ(live.value("updated_at").toString(), "2025-03-11T08:00:00.000");
    EXPECT_EQ(live.value("is_dirty").toInt(), 1);
    EXPECT_EQ(stored("gone").value("source").toString(), "Salary");
    EXPECT_EQ(stored("gone").value("is_dirty").toInt(), 0);
    // One push for three updates. It carries the stored creation time as well, not just the edited
    // fields.
    ASSERT_EQ(push.pushes.size(), 1u);
    EXPECT_EQ(push.pushes[0].row.value("id").toString(), "live");
    EXPECT_EQ(push.pushes[0].row.value("created_at").toString(), now);
}

TEST_F(IncomeStoreTest, DeleteQueuesItsTombstoneWithTheDeletionAndPushesEvenWhenNothingChanged) {
    ASSERT_TRUE(repository.save(income("salary", at(2025, 3, 1))).isSuccess());
    database->execute("UPDATE incomes SET is_dirty = 0");
    push.pushes.clear();
    clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(7, 0)));

    ASSERT_TRUE(repository.remove("salary").isSuccess());
    const Row row = stored("salary");
    EXPECT_EQ(row.value("deleted_at").toString(), "2025-03-12T07:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), "2025-03-12T07:00:00.000");
    // The flag stays down after a deletion: what is left to send is held by the queued tombstone,
    // not by a changed row.
    EXPECT_EQ(row.value("is_dirty").toInt(), 0);
    EXPECT_EQ(queuedDeletes(), 1);
    // Deleting again, or deleting an unknown id, succeeds and queues no second tombstone, but
    // still pushes: three calls give three delete pushes.
    ASSERT_TRUE(repository.remove("salary").isSuccess());
    ASSERT_TRUE(repository.remove("unknown").isSuccess());
    EXPECT_EQ(stored("salary").value("deleted_at").toString(), "2025-03-12T07:00:00.000");
    EXPECT_EQ(queuedDeletes(), 1);
    ASSERT_EQ(push.deletePushes(), 3);
    EXPECT_EQ(push.pushes[0].table, "incomes");
    EXPECT_EQ(push.pushes[0].localId, "salary");
    EXPECT_EQ(push.pushes[0].cloudId, "salary");
    EXPECT_EQ(push.rowPushes(), 0);
}

TEST_F(IncomeStoreTest, ReadsSeeLiveIncomesNewestFirstWithinInclusiveBounds) {
    const QTime lastMs(23, 59, 59, 999);
    // Incomes on the last millisecond before December, its first, its last and the first one after
    // it, so a bound that is off by one millisecond changes the result.
    ASSERT_TRUE(repository.save(income("nov-last", at(2024, 11, 30, lastMs))).isSuccess());
    ASSERT_TRUE(repository.save(income("dec-first", at(2024, 12, 1, QTime(0, 0)))).isSuccess());
    ASSERT_TRUE(repository.save(income("dec-last", at(2024, 12, 31, lastMs))).isSuccess());
    ASSERT_TRUE(repository.save(income("jan-first", at(2025, 1, 1, QTime(0, 0)))).isSuccess());
    ASSERT_TRUE(repository.save(income("dec-deleted", at(2024, 12, 15))).isSuccess());
    ASSERT_TRUE(repository.remove("dec-deleted").isSuccess());
    // Older than every live income: if deleted rows counted, the span would begin in 2020.
    ASSERT_TRUE(repository.save(income("old-deleted", at(2020, 1, 1))).isSuccess());
    ASSERT_TRUE(repository.remove("old-deleted").isSuccess());

    // The span reads live rows only, and agrees with the whole-list default.
    const std::optional<ExpenseDateRange> span = repository.getDateRange().value();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->minDate, QDateTime::fromMSecsSinceEpoch(at(2024, 11, 30, lastMs)));
    EXPECT_EQ(span->maxDate, QDateTime::fromMSecsSinceEpoch(at(2025, 1, 1, QTime(0, 0))));
    // The qualified call skips the override and runs the default of the base class.
    EXPECT_EQ(repository.IncomeRepository::getDateRange().value(), span);
    EXPECT_EQ(idsOf(repository.getByMonth(2024, 12).value()), (QStringList{"dec-last", "dec-first"}));
    // Month 13 of 2024 rolls over to January 2025, so a caller may add to the month without
    // adjusting the year.
    EXPECT_EQ(idsOf(repository.getByMonth(2024, 13).value()), (QStringList{"jan-first"}));
    EXPECT_EQ(idsOf(repository.getAll().value()), (QStringList{"jan-first", "dec-last", "dec-first", "nov-last"}));
    // The narrow read for sums: the same incomes in the same order, their
    // amounts, categories and dates as the whole read has them.
    const QList<Income> whole = repository.getAll().value();
    const QList<Income> amounts = repository.getAllAmounts().value();
    ASSERT_EQ(amounts.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(amounts[i].amount, whole[i].amount);
        EXPECT_EQ(amounts[i].categoryId, whole[i].categoryId);
        EXPECT_EQ(amounts[i].date, whole[i].date);
    }
    EXPECT_EQ(repository.getById("dec-first").value()->source, "Salary");
    // A deleted income is a success without a value, not a failure.
    EXPECT_FALSE(repository.getById("dec-deleted").value().has_value());
    EXPECT_TRUE(repository.hasAny().value());
    // From here on the table holds deleted rows only, which must count as no income and give no
    // span.
    for (const QString id : {"nov-last", "dec-first", "dec-last", "jan-first"}) ASSERT_TRUE(repository.remove(id).isSuccess());
    EXPECT_FALSE(repository.hasAny().value());
    EXPECT_FALSE(repository.getDateRange().value());
}

TEST_F(IncomeStoreTest, SearchMatchesTheQueryLiterallyAndKeepsTheGivenCategories) {
    const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 59, 59, 999));
    struct Stored {
        QString id, source, memo, category;
        int day;
    };
    // Near misses for the LIKE wildcards: were % not taken literally, "50%" would also find "Bonus
    // 500", and an open _ would let "axb" through beside "a_b".
    const Stored rows[] = {{"rate", "Rate 50%", "", "income_financial", 5},  {"five-hundred", "Bonus 500", "", "income_bonus", 6},
                           {"under", "a_b", "", "income_bonus", 7},          {"axb", "axb", "", "income_bonus", 8},
                           {"memo", "Shop", "raise 50% up", "income_salary", 9}};
    for (const Stored& row : rows) {
        Income stored = income(row.id, at(2025, 3, row.day), row.source);
        stored.memo = row.memo.isEmpty() ? std::nullopt : std::optional<QString>(row.memo);
        stored.categoryId = row.category;
        ASSERT_TRUE(repository.save(stored).isSuccess());
    }
    // Just past the end of the range, so it must not appear even when neither query nor category
    // narrows the search.
    ASSERT_TRUE(repository.save(income("april", at(2025, 4, 1))).isSuccess());

    struct Case {
        std::optional<QString> query;
        std::optional<QStringList> categories;
        QStringList expected;
    };
    // "50%" is found in a source and in a memo; " _ " is trimmed first. A blank query and an empty
    // category list both mean no filter. "50" alone fits three rows, and the category leaves one
    // of them.
    const Case cases[] = {
        {"50%", std::nullopt, {"memo", "rate"}},
        {" _ ", std::nullopt, {"under"}},
        {"  ", QStringList{}, {"memo", "axb", "under", "five-hundred", "rate"}},
        {std::nullopt, QStringList{"income_financial", "income_salary"}, {"memo", "rate"}},
        {"50", QStringList{"income_bonus"}, {"five-hundred"}},
    };
    for (const Case& c : cases) {
        const Result<QList<Income>> found = repository.search(start, end, c.query, c.categories);
        ASSERT_TRUE(found.isSuccess()) << found.message().toStdString();
        EXPECT_EQ(idsOf(found.value()), c.expected) << c.query.value_or("(none)").toStdString();
    }
}

TEST_F(IncomeStoreTest, SourceSuggestionsArePrefixMatchesOfTheFiveMostRecentSources) {
    // Empty ids, so each save gets an id of its own.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(repository.save(income("", at(2025, 3, 1 + i), QString("Salary %1").arg(i))).isSuccess());
    ASSERT_TRUE(repository.save(income("", at(2025, 3, 20), "Big Salary")).isSuccess());
    ASSERT_TRUE(repository.save(income("", at(2025, 3, 21), "Sal_ary")).isSuccess());
    ASSERT_TRUE(repository.save(income("deleted", at(2025, 3, 22), "Salary deleted")).isSuccess());
    ASSERT_TRUE(repository.remove("deleted").isSuccess());

    // Trimmed and matched without regard to case. The limit of five applies after the match: "Big
    // Salary" is newer than "Salary 5" but takes no place, while "Salary 1" and "Salary 0" drop
    // out.
    EXPECT_EQ(source.suggestSources(" sal "), (QStringList{"Sal_ary", "Salary 5", "Salary 4", "Salary 3", "Salary 2"}));
    // The underscore is literal; as a wildcard it would also match "Salary 5".
    EXPECT_EQ(source.suggestSources("Sal_"), (QStringList{"Sal_ary"}));
    EXPECT_EQ(source.suggestSources("Big"), (QStringList{"Big Salary"}));

    // Opened after the queries above, so it shows that a blank prefix is answered without any
    // statement.
    StatementLog log(*database);
    EXPECT_TRUE(source.suggestSources("   ").isEmpty());
    EXPECT_TRUE(log.statements().isEmpty()) << log.statements().join("; ").toStdString();
}

}  // namespace
}  // namespace quillet::test
