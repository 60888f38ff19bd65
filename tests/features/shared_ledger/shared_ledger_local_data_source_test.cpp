/*
 * Runs the shared ledger's local data source on a test database and checks the rows it leaves
 * behind. The fixture stores two groups with the same user as admin and one row for each group in
 * the tables that carry a group's data. A test calls a method of the source and then reads the
 * tables with plain SQL, so the checks do not depend on the source's own queries. The seeded rows
 * carry an old time and the clock is fixed, so a row's timestamps tell whether an operation wrote
 * it.
 */
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "data/shared_ledger_schema.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

const QString kUser = QStringLiteral("u1");
const QString kHome = QStringLiteral("g-home");
const QString kClub = QStringLiteral("g-club");
// The fake clock's local time, cut to milliseconds.
const QString kStamp = QStringLiteral("2025-03-10T09:30:15.250");
// The time on the seeded group and membership rows: one that still shows it was not touched.
const QString kOld = QStringLiteral("2025-01-01T00:00:00.000");

// Leaves the created and updated times unset, so the source has to fill in its own stamp. The
// owner decides which role the user gets when the group is stored.
SharedLedgerGroup group(const QString& id, const QString& owner) {
    SharedLedgerGroup g{id, id + QStringLiteral(" ledger")};
    g.ownerUserId = owner;
    return g;
}

class SharedLedgerLocalDataSourceTest : public ::testing::Test {
protected:
    // The groups belong to 'owner-x', who has no membership row, and the user is admin in both. An
    // "owner" role in a later check can therefore only have been written by the source.
    void SetUp() override {
        db = test::awaitTask(ExpenseDatabase::instance().database());
        for (const QString& id : {kHome, kClub}) {
            db->execute(QStringLiteral("INSERT INTO shared_groups (id, name, owner_user_id, created_at, updated_at) "
                                       "VALUES (?, ?, 'owner-x', ?, ?)"),
                        {id, QString(id + QStringLiteral(" ledger")), kOld, kOld});
            db->execute(QStringLiteral("INSERT INTO shared_members (group_id, user_id, role, created_at, updated_at) "
                                       "VALUES (?, ?, 'admin', ?, ?)"),
                        {id, kUser, kOld, kOld});
            seedData(id);
        }
    }

    // One live, dirty row in each group-scoped table, an attachment and the sync bookkeeping.
    void seedData(const QString& g) {
        // Each statement in the loop takes exactly these two values in this order, the group and
        // then the cloud id. A new statement has to keep that order. Ids such as 'food' are the
        // same in both groups, so an update that forgot the group would also hit the other one's
        // row.
        const QVariantList values{g, QString(g + QStringLiteral("-c"))};
        for (const char* sql : {
                 "INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date, "
                 "cloud_id, is_dirty) VALUES (?, 'food', 'u1', 'Mart', 1000, 0, ?, 1)",
                 "INSERT INTO shared_incomes (group_id, created_by_user_id, amount, date, cloud_id, is_dirty) "
                 "VALUES (?, 'u1', 500, 0, ?, 1)",
                 "INSERT INTO shared_categories (id, group_id, name, emoji, sortOrder, cloud_id, is_dirty) "
                 "VALUES ('food', ?, 'Food', 'restaurant', 0, ?, 1)",
                 "INSERT INTO shared_income_categories (id, group_id, name, cloud_id, is_dirty) "
                 "VALUES ('pay', ?, 'Pay', ?, 1)",
                 "INSERT INTO shared_payment_methods (id, group_id, name, cloud_id, is_dirty) VALUES ('m', ?, 'Card', ?, 1)",
                 "INSERT INTO shared_budgets (group_id, cloud_id, monthly_budget, is_dirty) VALUES (?, ?, 300000, 1)",
                 "INSERT INTO shared_budget_history (group_id, cloud_id, budget, is_dirty) VALUES (?, ?, 300000, 1)",
                 "INSERT INTO shared_category_budget_history (group_id, cloud_id, shared_category_id, is_dirty) "
                 "VALUES (?, ?, 'food', 1)",
                 "INSERT INTO shared_custom_budgets (group_id, cloud_id, name, emoji, amount, start_date, is_dirty) "
                 "VALUES (?, ?, 'Trip', 'flight', 100, '2025-03-01', 1)",
                 "INSERT INTO shared_custom_budget_history (group_id, cloud_id, custom_budget_cloud_id, amount, "
                 "effective_from, is_dirty) VALUES (?, ?, 'b', 100, '2025-03-01', 1)",
                 "INSERT INTO shared_expense_attachments (group_id, cloud_id, expense_cloud_id) VALUES (?, ?, 'e')",
                 "INSERT INTO shared_pending_deletes (group_id, cloud_id, cloud_table, created_at) VALUES (?, ?, 't', 1)",
             })
            db->execute(QString::fromLatin1(sql), values);
        // Kept out of the loop because it binds the group alone.
        db->execute(QStringLiteral("INSERT INTO shared_sync_meta (group_id) VALUES (?)"), {g});
    }

    // Counts a group's rows in a table; shared_groups is keyed by `id`, the others by `group_id`.
    // The default condition "1" accepts every row. The table and the condition become part of the
    // SQL text, so pass only fixed text there; just the group is bound.
    int rows(const QString& table, const QString& g, const QString& condition = QStringLiteral("1")) {
        const QString column = table == QLatin1String("shared_groups") ? QStringLiteral("id") : QStringLiteral("group_id");
        return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + column +
                                  QStringLiteral(" = ? AND ") + condition,
                              {g})
            .toInt();
    }
    // Every group-scoped row of the group hidden by this operation's stamp, or every one untouched.
    void expectHidden(const QString& g, bool hidden) {
        // There is one seeded row per group and table, so each count is 0 or 1. The two counts
        // together also catch a half-changed row: one with deleted_at set but is_dirty still 1
        // matches neither condition and fails whichever way `hidden` is set.
        for (const QString& table : SharedLedgerSchema::groupScopedTables()) {
            SCOPED_TRACE(table.toStdString());
            const int matching = rows(table, g,
                                      QStringLiteral("deleted_at = '") + kStamp + QStringLiteral("' AND updated_at = '") +
                                          kStamp + QStringLiteral("' AND is_dirty = 0 AND source_device = 'desktop'"));
            EXPECT_EQ(matching, hidden ? 1 : 0);
            EXPECT_EQ(rows(table, g, QStringLiteral("deleted_at IS NULL AND is_dirty = 1")), hidden ? 0 : 1);
        }
        // The sync bookkeeping is removed outright instead of being marked as deleted, so its rows
        // are simply counted.
        EXPECT_EQ(rows(QStringLiteral("shared_sync_meta"), g), hidden ? 0 : 1);
        EXPECT_EQ(rows(QStringLiteral("shared_pending_deletes"), g), hidden ? 0 : 1);
        // Expected to be 1 in both cases: hiding a group leaves its attachment rows live.
        EXPECT_EQ(rows(QStringLiteral("shared_expense_attachments"), g, QStringLiteral("deleted_at IS NULL")), 1);
    }
    std::optional<Row> member(const QString& g, const QString& user = kUser) {
        return db->queryFirst(QStringLiteral("SELECT * FROM shared_members WHERE group_id = ? AND user_id = ?"), {g, user});
    }
    // Puts a membership into one string, role/status/deleted_at/updated_at, so that one comparison
    // covers all four. A null deleted_at becomes an empty part: the seeded row reads
    // "admin/active//2025-01-01T00:00:00.000". A missing row gives "none".
    QString memberText(const QString& g, const QString& user = kUser) {
        const std::optional<Row> row = member(g, user);
        if (!row) return QStringLiteral("none");
        return row->value(QStringLiteral("role")).toString() + QLatin1Char('/') +
               row->value(QStringLiteral("status")).toString() + QLatin1Char('/') +
               row->value(QStringLiteral("deleted_at")).toString() + QLatin1Char('/') +
               row->value(QStringLiteral("updated_at")).toString();
    }
    QList<SharedLedgerGroup> active() { return test::awaitTask(source.getActiveGroups(kUser)); }

    // Declared first and so destroyed last, after the database handle and the source.
    test::DatabaseTestEnv env;
    // 09:30:15 and 250 ms, the moment written in kStamp. The source is not handed this clock, yet
    // its stamps follow it, so advancing it is how a test tells two operations apart.
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 30, 15, 250))};
    std::shared_ptr<Database> db;
    SharedLedgerLocalDataSource source{ExpenseDatabase::instance()};
};

TEST_F(SharedLedgerLocalDataSourceTest, AnEmptyListEndsEveryMembershipAndHidesEveryGroup) {
    ASSERT_EQ(active().size(), 2);
    // An empty list is a real answer here: the user has no groups any more. The upsert further
    // down, in contrast, treats an empty list as nothing to do.
    test::awaitTask(source.replaceActiveGroupsForUser({}, kUser));
    EXPECT_TRUE(active().isEmpty());
    for (const QString& g : {kHome, kClub}) {
        SCOPED_TRACE(g.toStdString());
        // The role stays "admin"; only the status and the two times change.
        EXPECT_EQ(memberText(g), "admin/removed/" + kStamp + "/" + kStamp);
        expectHidden(g, true);
        EXPECT_EQ(rows(QStringLiteral("shared_groups"), g, QStringLiteral("status = 'active'")), 1);  // rows stay
    }
}

TEST_F(SharedLedgerLocalDataSourceTest, ListingOneOfTwoGroupsHidesTheOtherAndRewritesTheListedMembership) {
    SharedLedgerGroup home = group(kHome, kUser);
    home.name = QStringLiteral("Our home");
    // Only the created time is given. The missing updated time shows what the source falls back
    // to.
    home.createdAt = Instant::parse(u"2025-02-01T00:00:00.000Z");
    test::awaitTask(source.replaceActiveGroupsForUser({home}, kUser));

    EXPECT_EQ(memberText(kClub), "admin/removed/" + kStamp + "/" + kStamp);
    expectHidden(kClub, true);
    // The listed group's data keeps its dirty flags, so a refresh of the list does not lose
    // changes that are still marked as unsent.
    expectHidden(kHome, false);
    // Owner by the group row; the created time from the backend stays UTC, the missing update takes the stamp.
    EXPECT_EQ(memberText(kHome), "owner/active//" + kStamp);
    // The stamp and not the seeded old time: the listed membership is written anew, including its
    // created time.
    EXPECT_EQ(member(kHome)->value(QStringLiteral("created_at")).toString(), kStamp);
    const std::optional<Row> row = db->queryFirst(QStringLiteral("SELECT * FROM shared_groups WHERE id = ?"), {kHome});
    EXPECT_EQ(row->value(QStringLiteral("name")).toString(), "Our home");
    // Keeps the "Z" of UTC, while the source's own stamps are local times without a suffix. Both
    // forms occur in the same row, so comparing such columns as text would not give their order in
    // time.
    EXPECT_EQ(row->value(QStringLiteral("created_at")).toString(), "2025-02-01T00:00:00.000Z");
    EXPECT_EQ(row->value(QStringLiteral("updated_at")).toString(), kStamp);

    const QList<SharedLedgerGroup> groups = active();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].id, kHome);
    EXPECT_EQ(groups[0].ownerUserId, kUser);
    // The stored text has to give back the same instant when the group is read.
    EXPECT_EQ(groups[0].createdAt, Instant::parse(u"2025-02-01T00:00:00.000Z"));
}

TEST_F(SharedLedgerLocalDataSourceTest, AKnownAdminBecomesMemberByAListRefreshButStaysAdminByAnUpsert) {
    test::awaitTask(source.upsertGroupsForUser({}, kUser));  // nothing to do
    EXPECT_EQ(memberText(kHome), "admin/active//" + kOld);

    // The user does not own the first group and owns the second. The upsert keeps the known admin
    // role in the first and raises the second to owner; the new update time shows that the first
    // was written too.
    test::awaitTask(source.upsertGroupsForUser({group(kHome, QStringLiteral("owner-x")), group(kClub, kUser)}, kUser));
    EXPECT_EQ(memberText(kHome), "admin/active//" + kStamp);
    EXPECT_EQ(memberText(kClub), "owner/active//" + kStamp);
    expectHidden(kHome, false);

    // The same group and owner as in the upsert, but a list refresh takes the role from the owner
    // alone: whoever is not the owner becomes a member, even a known admin.
    test::awaitTask(source.replaceActiveGroupsForUser({group(kHome, QStringLiteral("owner-x"))}, kUser));
    EXPECT_EQ(memberText(kHome), "member/active//" + kStamp);
}

TEST_F(SharedLedgerLocalDataSourceTest, ACreatedGroupGetsItsOwnerAndABudgetRowUnlessOneExists) {
    test::awaitTask(source.upsertCreatedGroup(group(kHome, kUser), kUser));
    EXPECT_EQ(memberText(kHome), "owner/active//" + kStamp);
    // The seeded budget of 300000 survives, so the budget row is added only where the group has
    // none.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT monthly_budget FROM shared_budgets WHERE group_id = ?"), {kHome}).toInt(),
              300000);

    const QString fresh = QStringLiteral("g-new");
    test::awaitTask(source.upsertCreatedGroup(group(fresh, kUser), kUser));
    const std::optional<Row> budget = db->queryFirst(QStringLiteral("SELECT * FROM shared_budgets WHERE group_id = ?"), {fresh});
    ASSERT_TRUE(budget);
    // The new budget row has no amount: null, which is not the same as a budget of 0. Its cloud id
    // is the group's own id.
    EXPECT_TRUE(budget->isNull(QStringLiteral("monthly_budget")));
    EXPECT_EQ(budget->value(QStringLiteral("cloud_id")).toString(), fresh);
    EXPECT_EQ(budget->value(QStringLiteral("source_device")).toString(), "desktop");
    EXPECT_EQ(budget->value(QStringLiteral("budget_type")).toString(), "monthly");
    EXPECT_EQ(budget->value(QStringLiteral("created_at")).toString(), kStamp);
    // The two seeded groups and the new one, which is listed because creating it also stored the
    // owner's membership.
    EXPECT_EQ(active().size(), 3);
}

TEST_F(SharedLedgerLocalDataSourceTest, LeavingAndDeletingHideTheDataAndDeletionSetsThePurgeDate) {
    // Takes the group first and then the user, while markGroupDeleted() below takes the user
    // first. Both are strings, so a swapped call would still compile.
    test::awaitTask(source.markGroupLeft(kClub, kUser));
    EXPECT_EQ(memberText(kClub), "admin/left/" + kStamp + "/" + kStamp);
    // Leaving ends only this user's membership; the group row itself stays active.
    EXPECT_EQ(rows(QStringLiteral("shared_groups"), kClub, QStringLiteral("status = 'active'")), 1);
    expectHidden(kClub, true);

    test::awaitTask(source.markGroupDeleted(kUser, kHome));
    const std::optional<Row> row = db->queryFirst(QStringLiteral("SELECT * FROM shared_groups WHERE id = ?"), {kHome});
    EXPECT_EQ(row->value(QStringLiteral("status")).toString(), "deleted");
    EXPECT_EQ(row->value(QStringLiteral("deleted_at")).toString(), kStamp);
    EXPECT_EQ(row->value(QStringLiteral("updated_at")).toString(), kStamp);
    EXPECT_EQ(row->value(QStringLiteral("deleted_by_user_id")).toString(), kUser);
    // Thirty days after the deletion at the same time of day: 21 days to the end of March, and 9
    // more in April.
    EXPECT_EQ(row->value(QStringLiteral("purge_after_at")).toString(), "2025-04-09T09:30:15.250");
    EXPECT_EQ(memberText(kHome), "admin/active//" + kOld);  // memberships unchanged
    expectHidden(kHome, true);
    // The two are missing for different reasons: one because the membership has ended, the other
    // because the group is deleted although its membership is still active.
    EXPECT_TRUE(active().isEmpty());

    // One second on, so that the restored row's time, 09:30:16.250, can't be the one the deletion
    // wrote.
    clock.advance(1000);
    test::awaitTask(source.markGroupRestored(kHome));
    const std::optional<Row> restored = db->queryFirst(QStringLiteral("SELECT * FROM shared_groups WHERE id = ?"), {kHome});
    EXPECT_EQ(restored->value(QStringLiteral("status")).toString(), "active");
    EXPECT_TRUE(restored->isNull(QStringLiteral("deleted_at")));
    EXPECT_TRUE(restored->isNull(QStringLiteral("deleted_by_user_id")));
    EXPECT_TRUE(restored->isNull(QStringLiteral("purge_after_at")));
    EXPECT_EQ(restored->value(QStringLiteral("updated_at")).toString(), "2025-03-10T09:30:16.250");
    EXPECT_EQ(rows(QStringLiteral("shared_expenses"), kHome, QStringLiteral("deleted_at IS NULL")), 0);  // stays hidden
    // Restoring needs no change to the membership, which the deletion had left active, so the
    // group is listed again at once. The club stays out, because the user has left it.
    ASSERT_EQ(active().size(), 1);
}

TEST_F(SharedLedgerLocalDataSourceTest, PurgeLeavesOnlyTheGroupsAttachmentRows) {
    test::awaitTask(source.purgeGroup(kClub));
    // Purging removes rows for good, so they are counted without looking at deleted_at. The other
    // group has one row in each of these tables and must keep it.
    for (const QString& table : SharedLedgerSchema::localTables()) {
        if (table == QLatin1String("shared_groups")) continue;
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(rows(table, kClub), table == QLatin1String("shared_expense_attachments") ? 1 : 0);
        EXPECT_EQ(rows(table, kHome), 1);
    }
    EXPECT_EQ(rows(QStringLiteral("shared_groups"), kClub), 0);
    EXPECT_EQ(rows(QStringLiteral("shared_groups"), kHome), 1);
}

TEST_F(SharedLedgerLocalDataSourceTest, RolesOwnershipAndRemovalTouchOnlyTheMembershipsTheyName) {
    const QString other = QStringLiteral("u2");
    // A second user who has already left, which gives the next calls an ended membership to work
    // on.
    db->execute(QStringLiteral("INSERT INTO shared_members (group_id, user_id, role, status, deleted_at, updated_at) "
                               "VALUES (?, ?, 'member', 'left', ?, ?)"),
                {kHome, other, kOld, kOld});
    test::awaitTask(source.markMemberRoleUpdated(kHome, other, QStringLiteral("admin")));
    // Nothing changed, not even the time: a role update applies only to an active membership.
    EXPECT_EQ(memberText(kHome, other), "member/left/" + kOld + "/" + kOld);

    // Ownership claimed with no previous owner named: the user's own membership stays.
    test::awaitTask(source.markOwnerTransferred(kHome, other, QString()));
    // The transfer revives the ended membership: the status is active again and deleted_at is
    // cleared.
    EXPECT_EQ(memberText(kHome, other), "owner/active//" + kStamp);
    EXPECT_EQ(memberText(kHome), "admin/active//" + kOld);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT owner_user_id FROM shared_groups WHERE id = ?"), {kHome}).toString(), other);

    // One millisecond is enough to tell the second transfer's writes from the first one's.
    clock.advance(1);
    const QString later = QStringLiteral("2025-03-10T09:30:15.251");
    // The arguments are the group, the new owner and the previous one. With the previous owner
    // named, that user steps down to admin in the same call.
    test::awaitTask(source.markOwnerTransferred(kHome, kUser, other));
    EXPECT_EQ(memberText(kHome), "owner/active//" + later);
    EXPECT_EQ(memberText(kHome, other), "admin/active//" + later);

    test::awaitTask(source.markMemberRoleUpdated(kHome, other, QStringLiteral("member")));
    // The same call that did nothing before works now that the membership is active.
    EXPECT_EQ(memberText(kHome, other), "member/active//" + later);
    test::awaitTask(source.markMemberRemoved(kHome, other));
    // Removal keeps the last role, "member", and sets only the status and the times.
    EXPECT_EQ(memberText(kHome, other), "member/removed/" + later + "/" + later);

    test::awaitTask(source.updateGroupName(kHome, QStringLiteral("Renamed")));
    // Joins the name and the time into one value, so a rename that forgot the update time would
    // fail as well.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT name || '@' || updated_at FROM shared_groups WHERE id = ?"), {kHome})
                  .toString(),
              "Renamed@" + later);
}

}  // namespace
}  // namespace quillet
