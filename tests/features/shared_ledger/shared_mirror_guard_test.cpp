/*
 * Checks the guard that stops one group's mirrored row from overwriting another group's row with
 * the same cloud id. It is tried in two ways: row by row, where replaceRow either writes or skips
 * and reports which, and for a whole snapshot, where heldByOtherGroups returns the ids to leave
 * out. Both run on a real test database, and captured log lines show that a skip is reported and
 * not silent.
 */
#include "features/shared_ledger/data/shared_mirror_guard.h"

#include "core/database/database.h"
#include "core/database/row.h"
#include "data/expense_database.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The cloud id is c-1 for each row, so two rows for different groups collide, while two for the
// same group are versions of one row. The store name tells which version is in the table.
Row expenseRow(const QString& group, const QString& store) {
    return Row{{QStringLiteral("group_id"), group},          {QStringLiteral("shared_category_id"), QStringLiteral("food")},
               {QStringLiteral("created_by_user_id"), QStringLiteral("u1")}, {QStringLiteral("store"), store},
               {QStringLiteral("amount"), 1000.0},           {QStringLiteral("date"), 0},
               {QStringLiteral("cloud_id"), QStringLiteral("c-1")}};
}

TEST(SharedMirrorGuardTest, AnotherGroupsRowWithTheSameCloudIdIsKeptAndTheIncomingOneSkipped) {
    test::DatabaseTestEnv env;
    auto db = test::awaitTask(ExpenseDatabase::instance().database());
    const QString table = QStringLiteral("shared_expenses");
    ASSERT_TRUE(SharedMirrorGuard::replaceRow(*db, table, expenseRow(QStringLiteral("g-a"), QStringLiteral("Mart"))));
    // The whole row is kept, so the comparison below would notice a change in any column, not just
    // in the store.
    const std::optional<Row> before = db->queryFirst(QStringLiteral("SELECT * FROM shared_expenses"));

    // Capture starts after the first write, so the single line expected below can come only from
    // the skipped row.
    test::LogCapture logs;
    // A collision is an ordinary result, not an error: the call returns false and the caller can
    // go on with its next row.
    EXPECT_FALSE(SharedMirrorGuard::replaceRow(*db, table, expenseRow(QStringLiteral("g-b"), QStringLiteral("Cafe"))));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expenses")).toInt(), 1);
    EXPECT_EQ(db->queryFirst(QStringLiteral("SELECT * FROM shared_expenses")), before);
    EXPECT_EQ(logs.count(QStringLiteral("[SharedLedgerMirror] skipped shared_expenses row c-1 of group g-b")), 1)
        << logs.lines().join('\n').toStdString();
    EXPECT_EQ(logs.lines().size(), 1);

    // The same group's row replaces its own; a category id may repeat across groups.
    EXPECT_TRUE(SharedMirrorGuard::replaceRow(*db, table, expenseRow(QStringLiteral("g-a"), QStringLiteral("Bakery"))));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT store FROM shared_expenses WHERE group_id = 'g-a'")).toString(), "Bakery");
    EXPECT_TRUE(SharedMirrorGuard::admits(*db, QStringLiteral("shared_categories"), QStringLiteral("g-b"), QStringLiteral("c-1")));
    // A row without a cloud id has nothing to collide with, so null is admitted.
    EXPECT_TRUE(SharedMirrorGuard::admits(*db, table, QStringLiteral("g-b"), QVariant()));
}

TEST(SharedMirrorGuardTest, ASnapshotAsksOnceForTheCloudIdsOtherGroupsHold) {
    test::DatabaseTestEnv env;
    auto db = test::awaitTask(ExpenseDatabase::instance().database());
    const QString table = QStringLiteral("shared_category_budget_history");
    // Group g-a holds all three ids, the empty one included, before g-b brings its snapshot.
    for (const char* cloudId : {"c-1", "c-2", ""})
        db->insert(table, Row{{QStringLiteral("group_id"), QStringLiteral("g-a")},
                              {QStringLiteral("shared_category_id"), QStringLiteral("food")},
                              {QStringLiteral("cloud_id"), QString::fromLatin1(cloudId)}});

    test::LogCapture logs;
    // A repeated id is logged once; an id nobody else holds passes; an empty
    // id is an id like any other (the unique index spans it too).
    const QStringList snapshot{QStringLiteral("c-1"), QStringLiteral("c-3"), QStringLiteral("c-1"), QStringLiteral("")};
    // Of c-1, c-3, c-1 and the empty id, c-3 is free and the repeat of c-1 collapses in the set,
    // which leaves two ids.
    EXPECT_EQ(SharedMirrorGuard::heldByOtherGroups(*db, table, QStringLiteral("g-b"), snapshot),
              QSet<QString>({QStringLiteral("c-1"), QStringLiteral("")}));
    EXPECT_EQ(logs.count(QStringLiteral("[SharedLedgerMirror] skipped shared_category_budget_history row c-1 of group g-b: "
                                        "its cloud id belongs to group g-a")),
              1)
        << logs.lines().join('\n').toStdString();
    // The same ids asked for by g-a are its own, so none is held by others. Categories are exempt
    // whatever the group, and an empty snapshot gives an empty set.
    EXPECT_TRUE(SharedMirrorGuard::heldByOtherGroups(*db, table, QStringLiteral("g-a"), snapshot).isEmpty());
    EXPECT_TRUE(SharedMirrorGuard::heldByOtherGroups(*db, QStringLiteral("shared_categories"), QStringLiteral("g-b"), snapshot)
                    .isEmpty());
    EXPECT_TRUE(SharedMirrorGuard::heldByOtherGroups(*db, table, QStringLiteral("g-b"), {}).isEmpty());
}

}  // namespace
}  // namespace quillet
