/*
 * Runs the access and procedure cases against the development backend, with one client per kind of
 * caller. SharedLedgerWorld signs the callers in and builds groups through the same procedures a
 * client would call. SharedLedgerAccessTest adds a household with seeded rows and sends table
 * requests through run(), which reduces each to an AccessOutcome. SharedLedgerProcedureTest starts
 * without a household, so each test makes its own. Expected successes go through rpc(), which lets
 * an error end the test, and expected refusals through refusalOf(), which returns them. Some tests
 * read or write the backend's rows directly to get round the access rules.
 */
#include "shared_ledger_access_cases.h"
#include "shared_ledger_groups.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"
#include "support/qt_printers.h"

#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace quillet {
namespace {

using namespace shared_access;

// Counts the rows a request answers, so each write passed in asks for the rows it touched with
// select(). The task is taken over and run to its end here.
template <typename T>
AccessOutcome outcomeOf(QCoro::Task<T>&& task) {
    try {
        const auto rows = test::awaitTask(std::move(task));
        return rowsOf(int(rows.size()));
    } catch (const BackendError& error) {
        // Only a BackendError counts as an outcome. Any other exception leaves the function and
        // fails the test.
        return {0, error.code()};
    }
}

// A group with an owner, an admin, a member and a member since removed; an
// outsider with a group of their own; and a client nobody signed in to.
class SharedLedgerWorld : public test::DevBackendFixture {
protected:
    // The base class comes first, since the clients are made with its helpers, and otherGroup
    // comes last, since creating it needs the outsider's client.
    void SetUp() override {
        DevBackendFixture::SetUp();
        clients[Who::owner] = signedInClient(QStringLiteral("owner@example.com"));
        clients[Who::admin] = signedInClient(QStringLiteral("admin@example.com"));
        clients[Who::member] = signedInClient(QStringLiteral("member@example.com"));
        clients[Who::outsider] = signedInClient(QStringLiteral("outsider@example.com"));
        clients[Who::removed] = signedInClient(QStringLiteral("removed@example.com"));
        // Never signed in, so its requests reach the backend without a user.
        clients[Who::signedOut] = newClient();
        otherGroup = newGroup(Who::outsider, {});
    }

    // Throws std::out_of_range for a caller without a client, so it can be used only once SetUp
    // has filled the map.
    BackendClient& client(Who who) { return *clients.at(who); }
    QString idOf(Who who) { return userIdOf(client(who)); }

    // For calls that must succeed: a refusal comes out as a BackendError and ends the test at that
    // point.
    Json rpc(Who who, const char* name, Json args) { return await(client(who).rpc(QLatin1String(name), std::move(args))); }
    // The procedure's refusal: its code and the word of its message that the
    // desktop looks for (the message up to its first blank); empty for a success.
    std::pair<QString, QString> refusalOf(Who who, const QString& name, const Json& args) {
        try {
            await(client(who).rpc(name, args));
            // The procedure's answer is dropped. A test that needs it calls rpc() instead.
            return {};
        } catch (const BackendError& error) {
            // A message without a blank comes back whole, so one that consists of the word alone
            // needs no special case.
            return {error.code(), error.message().section(QLatin1Char(' '), 0, 0)};
        }
    }

    // Builds a group the way clients do: the owner creates it, then each joiner accepts an invite.
    // Everyone who joins starts as a plain member, whatever their Who value says, so an admin has
    // to be promoted afterwards. The procedures answer arrays of rows, hence the at(0).
    QString newGroup(Who owner, std::initializer_list<Who> joiners, const char* name = "Household") {
        const Json created = rpc(owner, "create_shared_ledger_group_v2", Json{{"p_name", name}, {"p_budget_type", "monthly"}});
        const QString group = jsonString(created.at(0).value("group_id", Json()));
        for (Who joiner : joiners) {
            // One invite for each joiner, because a code is spent once it has been accepted.
            const Json invite = rpc(owner, "create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 168}});
            rpc(joiner, "accept_shared_ledger_invite_v1", Json{{"p_invite_code", invite.at(0).value("invite_code", Json())}});
        }
        return group;
    }

    // The standard group: the admin promoted, the removed member removed.
    QString householdGroup() {
        // Who::removed is still an active member when this returns. removeTheRemoved ends that
        // membership, so a test can do things in between or leave the group at four members.
        const QString group = newGroup(Who::owner, {Who::admin, Who::member, Who::removed});
        rpc(Who::owner, "update_shared_ledger_member_role_v1",
            Json{{"p_group_id", toStd(group)}, {"p_member_user_id", toStd(idOf(Who::admin))}, {"p_role", "admin"}});
        return group;
    }
    // Expects the user to be in the group still: removing someone who is no longer a member is
    // refused, and rpc() would throw.
    void removeTheRemoved(const QString& group) {
        rpc(Who::owner, "remove_shared_ledger_member_v1", Json{{"p_group_id", toStd(group)}, {"p_member_user_id", toStd(idOf(Who::removed))}});
    }

    // Each caller has a client of their own, so all of them stay signed in side by side and a test
    // can switch callers without a new sign-in.
    std::map<Who, std::unique_ptr<BackendClient>> clients;
    // The outsider's own group, without other members. It serves as a foreign target for writes
    // and holds rows that a change to the household must leave alone.
    QString otherGroup;
};

// Seeds the household with one row by the owner and one by a second writer in each shared table
// except the budgets, and remembers how to find them again.
class SharedLedgerAccessTest : public SharedLedgerWorld {
protected:
    void SetUp() override {
        SharedLedgerWorld::SetUp();
        // Has to be set before the loop, since rowFor() puts this id into each row.
        group = householdGroup();
        for (const SharedTable& table : kTables) {
            const QString name = QLatin1String(table.name);
            // The budget row was created along with the group, so nothing is inserted and the
            // group id alone finds it. There is no entry in secondRows for this table, and run()
            // must not look for one.
            if (name == QLatin1String("sync_shared_budgets")) {
                ownerRows[name] = Json{{"group_id", toStd(group)}};
                continue;
            }
            ownerRows[name] = seed(Who::owner, table, idOf(Who::owner));
            // The second writer is someone with the right to insert: a plain member would be
            // refused on the managed tables, so the admin stands in there.
            const Who second = table.writers == Writers::managers ? Who::admin : Who::member;
            secondRows[name] = seed(second, table, idOf(second));
        }
        // From here on Who::removed is a former member, the state their rows of the access table
        // describe.
        removeTheRemoved(group);
    }

    // Builds a row that the table accepts, for insertion by whichever caller. Only the creators
    // tables and the activity log record the person, in created_by_user_id and actor_user_id. For
    // the managed tables the creator is ignored, which is why insertOwn and insertForOwner have
    // the same outcomes there.
    Json rowFor(const SharedTable& table, const QString& creator) const {
        const QString name = QLatin1String(table.name);
        if (name == QLatin1String("sync_shared_activity")) {
            return Json{{"group_id", toStd(group)}, {"actor_user_id", toStd(creator)}, {"action", "added"}, {"target_kind", "expense"},
                        {"summary_amount", 1200.0}, {"summary_date", 1765800000000LL}};
        }
        if (name == QLatin1String("sync_shared_budgets")) return Json{{"group_id", toStd(group)}, {"monthly_budget", 500000}};
        // A fresh cloud_id on each call keeps repeated inserts by different callers from meeting
        // an existing row.
        Json row{{"group_id", toStd(group)}, {"cloud_id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))}, {"source_device", "mobile"}};
        if (table.writers == Writers::creators) row["created_by_user_id"] = toStd(creator);
        return row;
    }
    // Writes a row and keeps the filter that finds it again.
    Json seed(Who who, const SharedTable& table, const QString& creator) {
        // The row is inserted by `who` in the name of `creator`; SetUp passes the same person for
        // both.
        const Json row = rowFor(table, creator);
        const std::vector<Json> written = await(client(who).from(QLatin1String(table.name)).insert(row).select().rows());
        // An expectation rather than an assertion, as GoogleTest's ASSERT macros cannot be used in
        // a function that returns a value. If nothing was written, at(0) below throws.
        EXPECT_EQ(written.size(), 1u) << table.name;
        // A log row is sent without an id or a cloud_id, so its key is the id found in the row
        // that came back.
        if (table.writers == Writers::actors) return Json{{"id", written.at(0).value("id", Json())}};
        return Json{{"group_id", row.at("group_id")}, {"cloud_id", row.at("cloud_id")}};
    }
    // The owner's row and the second writer's make 2. The budgets have just the row that came with
    // the group.
    int seededCount(const SharedTable& table) const {
        return QLatin1String(table.name) == QLatin1String("sync_shared_budgets") ? 1 : 2;
    }

    // Turns a key into equality filters that must all hold: {group_id, cloud_id} becomes two of
    // them. An empty key would add none and leave an update or delete unfiltered, so pass the keys
    // that seed() returned.
    static void applyKey(TableQuery& query, const Json& key) {
        for (auto it = key.begin(); it != key.end(); ++it) query.eq(QString::fromStdString(it.key()), it.value());
    }

    // Performs one operation of the access table as the given caller and reports what came of it.
    // It does not undo anything: inserted rows and soft deletes stay for the calls after it.
    AccessOutcome run(Op op, Who who, const SharedTable& table) {
        const QString name = QLatin1String(table.name);
        BackendClient& caller = client(who);
        // The log's rows are built without deleted_at and source_device, so its patch changes a
        // text field instead. The outcome depends on whether the row may be touched, not on the
        // value written.
        const Json patch = table.writers == Writers::actors ? Json{{"summary_store", "probe"}}
                                                            : Json{{"deleted_at", "2026-12-16T00:00:00.000Z"}, {"source_device", "mobile"}};
        switch (op) {
        case Op::read:
            // Filtered by group, so that an outsider's answer of 0 rows speaks of this group and
            // not of their own.
            return outcomeOf(caller.from(name).select().eq(QStringLiteral("group_id"), toStd(group)).rows());
        case Op::insertOwn:
        case Op::insertForOwner: {
            // The two inserts differ only in whose id the row carries. The request itself is
            // always sent by `who`.
            const QString creator = op == Op::insertOwn ? idOf(who) : idOf(Who::owner);
            Json row = rowFor(table, creator);
            // The group has its budget row already and can hold no second one, so the insert
            // becomes an upsert on group_id. The one row it answers for the owner is that existing
            // row, written again.
            if (name == QLatin1String("sync_shared_budgets")) {
                return outcomeOf(caller.from(name).upsert(row, {.onConflict = {QStringLiteral("group_id")}}).select().rows());
            }
            return outcomeOf(caller.from(name).insert(row).select().rows());
        }
        case Op::patchOwnerRow:
        case Op::patchSecondRow: {
            const bool second = op == Op::patchSecondRow;
            // Keeps secondRows.at() from throwing for a table that has no second row. The zero
            // rows returned mean nothing, and the test skips this combination.
            if (second && name == QLatin1String("sync_shared_budgets")) return {};  // one row a group
            TableQuery query = caller.from(name);
            query.update(patch);
            // Finds the row by its key alone, without a condition on deleted_at. So when the owner
            // has soft-deleted it, the admin's patch in the next case still touches 1 row.
            applyKey(query, second ? secondRows.at(name) : ownerRows.at(name));
            // One column is enough, because only the number of rows is used.
            return outcomeOf(query.select(QStringLiteral("group_id")).rows());
        }
        case Op::upsertOwnerRow: {
            // Starts from the key and lays the patch over it, so an expense is sent as group_id,
            // cloud_id, deleted_at and source_device. The key makes it meet the existing row
            // instead of adding one.
            Json row = ownerRows.at(name);
            for (auto it = patch.begin(); it != patch.end(); ++it) row[it.key()] = it.value();
            if (table.writers == Writers::actors) {
                // The log's key holds just the id, so the remaining fields are filled in, with the
                // owner as actor. The request names no conflict columns.
                row.update(rowFor(table, idOf(Who::owner)));
                return outcomeOf(caller.from(name).upsert(row).select().rows());
            }
            // These columns have to be the ones that identify the row: group_id with cloud_id, or
            // group_id alone for the budgets, whose rows carry no cloud_id here.
            QStringList conflict = {QStringLiteral("group_id")};
            if (name != QLatin1String("sync_shared_budgets")) conflict.append(QStringLiteral("cloud_id"));
            return outcomeOf(caller.from(name).upsert(row, {.onConflict = conflict}).select().rows());
        }
        case Op::hardDelete: {
            TableQuery query = caller.from(name);
            // The access table expects 0 rows even for the owner: rows leave these tables by a
            // soft delete, and a DELETE finds nothing to remove.
            query.remove();
            applyKey(query, ownerRows.at(name));
            return outcomeOf(query.select(QStringLiteral("group_id")).rows());
        }
        }
        // Each operation returns from its own case, so this is reached only by a value outside the
        // enumerators.
        return {};
    }

    // The household under test, set once in SetUp and used by rowFor() and run().
    QString group;
    // By table name, the filter that finds the owner's row, not the row itself: group_id and
    // cloud_id, id for the log, group_id for the budgets.
    std::map<QString, Json> ownerRows;
    std::map<QString, Json> secondRows;
};

TEST_F(SharedLedgerAccessTest, EveryCallerReachesWhatTheAccessTableSays) {
    // Taken by reference because the failure message works out the case number from the element's
    // address. A copy would not lie in the array, and the subtraction would be meaningless.
    for (const AccessCase& access : kAccessCases) {
        for (const SharedTable& table : kTables) {
            AccessOutcome expected = table.writers == Writers::creators ? access.creators
                                     : table.writers == Writers::managers ? access.managers
                                                                          : access.actors;
            // Replaced on the local copy, so that the same case gives 2 for the expenses and 1 for
            // the budgets.
            if (expected.rows == kAllSeeded) expected.rows = seededCount(table);
            if (access.op == Op::patchSecondRow && QLatin1String(table.name) == QLatin1String("sync_shared_budgets")) continue;
            // Writes stay: the reads come first in the table, so they count the seeded rows only.
            EXPECT_EQ(run(access.op, access.who, table), expected)
                << table.name << ", case " << int(&access - kAccessCases) << ", " << nameOf(access.who);
        }
    }
}

TEST_F(SharedLedgerAccessTest, GroupsAreReadByActiveMembersAndWrittenByNobodyOverRest) {
    const QString groups = QStringLiteral("shared_groups");
    for (Who who : kEveryone) {
        // Active membership is what counts, not the role: all three see the same single group.
        const bool member = who == Who::owner || who == Who::admin || who == Who::member;
        const int own = who == Who::outsider ? 1 : 0;  // the outsider sees their own group
        EXPECT_EQ(outcomeOf(client(who).from(groups).select().eq(QStringLiteral("id"), toStd(group)).rows()), rowsOf(member ? 1 : 0))
            << nameOf(who);
        // Without a filter, the rows answered are whatever the caller may see. The owner's 1 row
        // shows that the outsider's group is not among them.
        EXPECT_EQ(outcomeOf(client(who).from(groups).select().rows()), rowsOf(member ? 1 : own)) << nameOf(who);
        // An update touches nothing even for the owner, because a group is renamed through its
        // procedure.
        EXPECT_EQ(outcomeOf(client(who).from(groups).update(Json{{"name", "Mine"}}).eq(QStringLiteral("id"), toStd(group)).select().rows()),
                  rowsOf(0))
            << nameOf(who);
        // Naming oneself as owner does not help either. The insert fails with a code where the
        // update above just finds no row.
        EXPECT_EQ(outcomeOf(client(who).from(groups).insert(Json{{"name", "Mine"}, {"owner_user_id", toStd(idOf(who))}, {"status", "active"}}).select().rows()),
                  refused())
            << nameOf(who);
    }
    // Even the owner reads these tables as empty, without an error. Members are listed through
    // list_shared_ledger_members_v1 instead.
    for (const char* hidden : {"shared_group_members", "shared_group_invites"}) {
        EXPECT_EQ(outcomeOf(client(Who::owner).from(QLatin1String(hidden)).select().rows()), rowsOf(0)) << hidden;
    }
}

// Filter values that try to widen a write reach nothing beyond the row they name.
TEST_F(SharedLedgerAccessTest, FilterValuesBuiltToWidenAWriteTouchNothing) {
    const QString expenses = QStringLiteral("sync_shared_expenses");
    const Json values{{"deleted_at", "2026-12-16T00:00:00.000Z"}};
    // Sends the two ids as equality filters and counts the rows changed. Both have to be taken as
    // literal text for the expectations below to hold.
    const auto patched = [&](Who who, const QString& groupId, const QString& cloudId) {
        return outcomeOf(client(who).from(expenses).update(values).eq(QStringLiteral("group_id"), toStd(groupId))
                             .eq(QStringLiteral("cloud_id"), toStd(cloudId)).select(QStringLiteral("cloud_id")).rows());
    };
    // The id of an existing row, so that a filter read too loosely would have something to hit.
    const QString ownerRow = jsonString(ownerRows.at(expenses).at("cloud_id"));
    // The member may write some rows of this group, so text after the & taken as a filter of its
    // own could reach them. As a plain cloud_id it matches none.
    EXPECT_EQ(patched(Who::member, group, QStringLiteral("x&group_id=neq.g1")), rowsOf(0));
    EXPECT_EQ(patched(Who::member, group, QStringLiteral("*")), rowsOf(0));
    EXPECT_EQ(patched(Who::member, group, ownerRow + QStringLiteral(",cloud_id.neq.x")), rowsOf(0));
    EXPECT_EQ(patched(Who::member, QStringLiteral("*"), ownerRow), rowsOf(0));
    // The cloud_id exists, but under another group. Both filters must hold, so being a member of
    // otherGroup gives no way to the household's row.
    EXPECT_EQ(patched(Who::outsider, otherGroup, ownerRow), rowsOf(0));
    // Into another group: refused, and the owner's row is still there.
    Json moved{{"group_id", toStd(otherGroup)}, {"cloud_id", toStd(ownerRow)}, {"created_by_user_id", toStd(idOf(Who::member))}};
    EXPECT_EQ(outcomeOf(client(Who::member).from(expenses).insert(moved).select().rows()), refused());
    // The member may write this row, so the filter finds it. What fails is the new group_id, in a
    // group they do not belong to, and that is answered with a code and not with zero rows.
    EXPECT_EQ(outcomeOf(client(Who::member).from(expenses).update(Json{{"group_id", toStd(otherGroup)}})
                            .eq(QStringLiteral("cloud_id"), toStd(jsonString(secondRows.at(expenses).at("cloud_id")))).select().rows()),
              refused());
    // The two seeded expenses, the owner's and the member's, are both still live and still in the
    // household, so none of the attempts above left a trace.
    EXPECT_EQ(outcomeOf(client(Who::owner).from(expenses).select().is(QStringLiteral("deleted_at"), IsValue::null).rows()), rowsOf(2));
}

TEST_F(SharedLedgerAccessTest, ADeletedGroupIsUnreachableUntilItsOwnerRestoresIt) {
    const QString expenses = QStringLiteral("sync_shared_expenses");
    rpc(Who::owner, "delete_shared_ledger_group_v1", Json{{"p_group_id", toStd(group)}});
    // The owner is treated like the others: deleting the group closes it to all its members at
    // once.
    for (Who who : {Who::owner, Who::admin, Who::member}) {
        EXPECT_EQ(outcomeOf(client(who).from(expenses).select().rows()), rowsOf(0)) << nameOf(who);
        EXPECT_EQ(outcomeOf(client(who).from(QStringLiteral("shared_groups")).select().eq(QStringLiteral("id"), toStd(group)).rows()), rowsOf(0));
        // run() needs just the name and the kind of writers, so the entry is written out here
        // instead of searched for in kTables.
        SharedTable table{"sync_shared_expenses", Writers::creators};
        EXPECT_EQ(run(Op::insertOwn, who, table), refused()) << nameOf(who);
        // Answered as if the caller were no member, so a deleted group is not told apart from a
        // foreign one.
        EXPECT_EQ(refusalOf(who, QStringLiteral("list_shared_ledger_members_v1"), Json{{"p_group_id", toStd(group)}}).second, "not_authorized");
    }
    const Json deleted = rpc(Who::owner, "list_deleted_shared_ledger_groups_v1", Json::object());
    ASSERT_EQ(deleted.size(), 1u);
    for (const char* key : {"group_id", "group_name", "owner_user_id", "deleted_at", "deleted_by_user_id", "purge_after_at", "member_role", "member_status"})
        EXPECT_TRUE(deleted.at(0).contains(key)) << key;
    // The format has to include milliseconds, as the timestamps are written with them.
    const QDateTime deletedAt = QDateTime::fromString(jsonString(deleted.at(0).at("deleted_at")), Qt::ISODateWithMs);
    const QDateTime purgeAt = QDateTime::fromString(jsonString(deleted.at(0).at("purge_after_at")), Qt::ISODateWithMs);
    // A deleted group is kept for 30 days, which is 2,592,000 seconds.
    EXPECT_EQ(deletedAt.secsTo(purgeAt), 30 * 24 * 3600);
    // The admin gets an empty list and not a refusal, since the procedure names no group that
    // could be denied.
    EXPECT_EQ(rpc(Who::admin, "list_deleted_shared_ledger_groups_v1", Json::object()).size(), 0u);
    EXPECT_EQ(refusalOf(Who::admin, QStringLiteral("restore_shared_ledger_group_v1"), Json{{"p_group_id", toStd(group)}}).second, "not_authorized");

    rpc(Who::owner, "restore_shared_ledger_group_v1", Json{{"p_group_id", toStd(group)}});
    // Both seeded expenses are back and there is no third, so the inserts refused above stored
    // nothing.
    EXPECT_EQ(outcomeOf(client(Who::member).from(expenses).select().rows()), rowsOf(2));

    EXPECT_EQ(refusalOf(Who::admin, QStringLiteral("permanently_delete_shared_ledger_group_v1"), Json{{"p_group_id", toStd(group)}}).second,
              "not_authorized");
    // The group is active again at this point, so the permanent delete does not need a soft delete
    // before it.
    rpc(Who::owner, "permanently_delete_shared_ledger_group_v1", Json{{"p_group_id", toStd(group)}});
    EXPECT_EQ(outcomeOf(client(Who::owner).from(expenses).select().rows()), rowsOf(0));
    // Looks at the stored rows themselves: a read through a client answers 0 rows for a merely
    // hidden group as well, and would not show that they are gone.
    for (const Json& row : backend().rows(expenses)) EXPECT_NE(jsonString(row.value("group_id", Json())), group);
}

TEST_F(SharedLedgerAccessTest, ReceiptImagesOfAGroupReachItsActiveMembers) {
    const QByteArray image("jpeg bytes");
    // Turns an upload into yes or no. Any BackendError counts as no, whatever its code.
    const auto upload = [&](Who who) {
        // The group id in the path ties the image to the group. The caller's name keeps the files
        // apart, and its blank becomes a hyphen: "signed out" gives g/<group>/signed-out.jpg.
        const QString path = QStringLiteral("g/%1/%2.jpg").arg(group, QString::fromLatin1(nameOf(who)).replace(QLatin1Char(' '), QLatin1Char('-')));
        try {
            await(client(who).storage(QStringLiteral("expense-images")).upload(path, image));
            return true;
        } catch (const BackendError&) {
            return false;
        }
    };
    EXPECT_TRUE(upload(Who::member));
    EXPECT_TRUE(upload(Who::owner));
    EXPECT_FALSE(upload(Who::outsider));
    EXPECT_FALSE(upload(Who::removed));
    EXPECT_FALSE(upload(Who::signedOut));
}

// Adds no setup, so a test begins with the signed-in callers and the outsider's group and creates
// the groups it needs itself.
class SharedLedgerProcedureTest : public SharedLedgerWorld {};

TEST_F(SharedLedgerProcedureTest, EveryCallerGetsWhatTheProcedureTableSays) {
    std::map<Who, QString> ids;
    // Collected once, as the users stay the same for all cases while the groups change.
    for (Who who : kEveryone) ids[who] = idOf(who);
    for (const ProcedureCase& procedure : kProcedureCases) {
        // A new group for each case, because a successful call changes roles, members or the group
        // itself and would spoil the next one.
        const QString group = householdGroup();
        const QString caseName = QStringLiteral("%1 by %2").arg(QLatin1String(procedure.procedure), QLatin1String(nameOf(procedure.who)));
        // Two categories and an expense in the first, for the category move.
        backend().writeRow(QStringLiteral("sync_shared_categories"), Json{{"group_id", toStd(group)}, {"cloud_id", "cat-a"}, {"name", "Food"}, {"deleted_at", nullptr}});
        // Written straight to the backend, past the access rules. The ids repeat in each group, so
        // only group_id tells one household's cat-a from another's.
        backend().writeRow(QStringLiteral("sync_shared_categories"), Json{{"group_id", toStd(group)}, {"cloud_id", "cat-b"}, {"name", "Cafe"}, {"deleted_at", nullptr}});
        backend().writeRow(QStringLiteral("sync_shared_expenses"), Json{{"group_id", toStd(group)}, {"cloud_id", "e-1"}, {"shared_category_id", "cat-a"},
                                                                        {"created_by_user_id", toStd(ids[Who::member])}, {"deleted_at", nullptr}});
        removeTheRemoved(group);
        if (procedure.before == Who::owner) rpc(Who::owner, "leave_shared_ledger_group_v1", groupArg(group, ids));
        // The owner has to go before the admin here, which leaves a member with nobody ahead of
        // them to claim the group.
        if (procedure.before == Who::admin) {
            rpc(Who::owner, "leave_shared_ledger_group_v1", groupArg(group, ids));
            rpc(Who::admin, "leave_shared_ledger_group_v1", groupArg(group, ids));
        }
        // The arguments are built only now, when the group exists. The first part of the result is
        // the code, the second the leading word of the message.
        const auto [code, message] = refusalOf(procedure.who, QLatin1String(procedure.procedure), procedure.args(group, ids));
        const QString expected = QLatin1String(procedure.refusal);
        if (expected.isEmpty()) {
            EXPECT_TRUE(code.isEmpty()) << caseName.toStdString() << ": " << code.toStdString() << " " << message.toStdString();
        } else if (expected == QLatin1String("42501")) {
            // Callers without a session are checked by code alone, as the wording of that refusal
            // is not part of the table.
            EXPECT_EQ(code, expected) << caseName.toStdString();
        } else {
            EXPECT_EQ(message, expected) << caseName.toStdString() << " (" << code.toStdString() << ")";
            // Of the refusal words, only not_authorized has its code checked too. For the others
            // the code is just printed on a mismatch.
            if (expected == QLatin1String(kNo)) EXPECT_EQ(code, "42501") << caseName.toStdString();
        }
    }
}

TEST_F(SharedLedgerProcedureTest, ResultKeysAndEffectsAreThoseTheDesktopReads) {
    // The name is sent with blanks around it and comes back as "Trip". The null period dates are
    // accepted for a monthly budget.
    const Json created = rpc(Who::owner, "create_shared_ledger_group_v2",
                             Json{{"p_name", "  Trip  "}, {"p_budget_type", "monthly"}, {"p_period_start_date", nullptr}, {"p_period_end_date", nullptr}});
    ASSERT_EQ(created.size(), 1u);
    const QString group = jsonString(created.at(0).value("group_id", Json()));
    EXPECT_EQ(jsonString(created.at(0).value("group_name", Json())), "Trip");
    // The owner membership and the group's budget row come with it.
    EXPECT_EQ(outcomeOf(client(Who::owner).from(QStringLiteral("sync_shared_budgets")).select().eq(QStringLiteral("group_id"), toStd(group)).rows()), rowsOf(1));

    const Json invite = rpc(Who::owner, "create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 168}});
    ASSERT_EQ(invite.size(), 1u);
    // Sent back further down in lower case and with a blank in front, and accepted all the same.
    const QString code = jsonString(invite.at(0).value("invite_code", Json()));
    // Upper-case letters and digits, at least six of them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{6,}$")).match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(jsonString(invite.at(0).value("group_id", Json())), group);
    EXPECT_EQ(jsonString(invite.at(0).value("group_name", Json())), "Trip");
    const QDateTime expires = QDateTime::fromString(jsonString(invite.at(0).value("expires_at", Json())), Qt::ISODateWithMs);
    // 168 hours are 604,800 seconds. The 60 seconds of tolerance cover the time between the call
    // and this line.
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(expires)), 168.0 * 3600, 60);

    // Codes are taken in any letter case.
    const Json joined = rpc(Who::member, "accept_shared_ledger_invite_v1", Json{{"p_invite_code", toStd(QStringLiteral(" ") + code.toLower())}});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(jsonString(joined.at(0).value("group_id", Json())), group);
    EXPECT_EQ(jsonString(joined.at(0).value("group_name", Json())), "Trip");
    EXPECT_EQ(jsonString(joined.at(0).value("owner_user_id", Json())), idOf(Who::owner));

    // Listed by the member and not the owner, so is_current_user is expected on the second row:
    // the flag follows the caller.
    const Json members = rpc(Who::member, "list_shared_ledger_members_v1", Json{{"p_group_id", toStd(group)}});
    ASSERT_EQ(members.size(), 2u);
    // The owner comes first, and the checks after the transfer rely on this order as well.
    EXPECT_EQ(jsonString(members.at(0).value("role", Json())), "owner");
    EXPECT_EQ(jsonString(members.at(1).value("user_id", Json())), idOf(Who::member));
    EXPECT_EQ(members.at(1).value("is_current_user", Json()), true);
    for (const char* key : {"user_id", "display_name", "email", "role", "status", "joined_at", "is_current_user"})
        EXPECT_TRUE(members.at(0).contains(key)) << key;

    // An admin who follows a new link keeps the role; the used code is spent.
    rpc(Who::owner, "update_shared_ledger_member_role_v1",
        Json{{"p_group_id", toStd(group)}, {"p_member_user_id", toStd(idOf(Who::member))}, {"p_role", "admin"}});
    const Json second = rpc(Who::owner, "create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 24}});
    rpc(Who::member, "accept_shared_ledger_invite_v1", Json{{"p_invite_code", second.at(0).at("invite_code")}});
    // The member was already an admin when accepting the second invite. Had joining started them
    // afresh, the role would read "member".
    EXPECT_EQ(jsonString(rpc(Who::owner, "list_shared_ledger_members_v1", Json{{"p_group_id", toStd(group)}}).at(1).value("role", Json())), "admin");
    // This is the first code, which the member used to join. It is refused for being spent, though
    // it had days left.
    EXPECT_EQ(refusalOf(Who::outsider, QStringLiteral("accept_shared_ledger_invite_v1"), Json{{"p_invite_code", toStd(code)}}).second, "invite_not_active");

    // Transfer: the old owner becomes admin.
    rpc(Who::owner, "transfer_shared_ledger_owner_v1", Json{{"p_group_id", toStd(group)}, {"p_new_owner_user_id", toStd(idOf(Who::member))}});
    const Json after = rpc(Who::owner, "list_shared_ledger_members_v1", Json{{"p_group_id", toStd(group)}});
    // The order follows the role: the new owner has moved to the front and the previous one to
    // second place.
    EXPECT_EQ(jsonString(after.at(0).value("user_id", Json())), idOf(Who::member));
    EXPECT_EQ(jsonString(after.at(1).value("role", Json())), "admin");

    // Claim after the owner left: the previous owner's id comes back.
    rpc(Who::member, "leave_shared_ledger_group_v1", Json{{"p_group_id", toStd(group)}});
    // Who::owner is an admin since the transfer, so with the new owner gone they may claim at
    // once, without admin_priority in the way.
    const Json claimed = rpc(Who::owner, "claim_shared_ledger_ownership_v1", Json{{"p_group_id", toStd(group)}});
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(jsonString(claimed.at(0).value("previous_owner_user_id", Json())), idOf(Who::member));
}

TEST_F(SharedLedgerProcedureTest, TheCategoryMoveMovesLiveExpensesAndSoftDeletesTheCategory) {
    const QString group = householdGroup();
    for (const char* category : {"cat-a", "cat-b"})
        backend().writeRow(QStringLiteral("sync_shared_categories"), Json{{"group_id", toStd(group)}, {"cloud_id", category}, {"deleted_at", nullptr}});
    // The three expenses share the category and differ in one respect each: this one is live, the
    // next is soft-deleted, and the last belongs to another group. Only the first may move.
    backend().writeRow(QStringLiteral("sync_shared_expenses"), Json{{"group_id", toStd(group)}, {"cloud_id", "live"}, {"shared_category_id", "cat-a"}, {"deleted_at", nullptr}});
    backend().writeRow(QStringLiteral("sync_shared_expenses"), Json{{"group_id", toStd(group)}, {"cloud_id", "gone"}, {"shared_category_id", "cat-a"},
                                                                    {"deleted_at", "2026-01-01T00:00:00.000Z"}});
    backend().writeRow(QStringLiteral("sync_shared_expenses"), Json{{"group_id", toStd(otherGroup)}, {"cloud_id", "other"}, {"shared_category_id", "cat-a"}, {"deleted_at", nullptr}});
    rpc(Who::admin, "delete_shared_category_moving_expenses_v1",
        Json{{"p_group_id", toStd(group)}, {"p_category_id", "cat-a"}, {"p_move_to_category_id", "cat-b"}});
    // Keyed by cloud_id alone, which works because the three expenses have different ids across
    // both groups. The rows come from the backend itself, as no member of the household could read
    // the outsider's.
    std::map<QString, QString> categoryOf;
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_expenses")))
        categoryOf[jsonString(row.value("cloud_id", Json()))] = jsonString(row.value("shared_category_id", Json()));
    EXPECT_EQ(categoryOf["live"], "cat-b");
    EXPECT_EQ(categoryOf["gone"], "cat-a");
    EXPECT_EQ(categoryOf["other"], "cat-a");
    // cat-a was not removed but marked, so it drops out only through the deleted_at filter. The
    // member belongs to no other group, which makes a group filter unnecessary.
    const auto live = await(client(Who::member).from(QStringLiteral("sync_shared_categories")).select().is(QStringLiteral("deleted_at"), IsValue::null).rows());
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(jsonString(live.at(0).value("cloud_id", Json())), "cat-b");
    // Repeating the call finds cat-a soft-deleted, and a deleted category counts as not found,
    // even for an admin.
    EXPECT_EQ(refusalOf(Who::admin, QStringLiteral("delete_shared_category_moving_expenses_v1"),
                        Json{{"p_group_id", toStd(group)}, {"p_category_id", "cat-a"}, {"p_move_to_category_id", "cat-b"}}).second,
              "category_not_found");
}

TEST_F(SharedLedgerProcedureTest, InvitesExpireOnTheBackendsClockAndAGroupHasALimit) {
    const QString group = householdGroup();
    // The clock below holds this variable by reference, so each assignment moves the backend's
    // time from then on.
    qint64 shiftMs = 0;
    backend().setClock([&shiftMs] { return Clock::current().nowMillisecondsSinceEpoch() + shiftMs; });
    // 168 hours are 604,800 seconds and 60 more make 604,860, so the backend runs 604,860,000 ms
    // behind. An invite for 168 hours made at that moment ended a minute ago in real time.
    shiftMs = -(168LL * 3600 + 60) * 1000;  // made just over 168 hours ago
    const Json stale = rpc(Who::owner, "create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 168}});
    shiftMs = 0;
    EXPECT_EQ(refusalOf(Who::outsider, QStringLiteral("accept_shared_ledger_invite_v1"), Json{{"p_invite_code", stale.at(0).at("invite_code")}}).second,
              "invite_not_active");

    // The group holds four active members; six more fill it.
    for (int i = 0; i < devbackend::SharedLedgerGroups::kMaxActiveMembers - 4; ++i) {
        // A new account for each place, since an existing member who accepts again would not fill
        // another one.
        auto joiner = signedInClient(QStringLiteral("joiner%1@example.com").arg(i));
        const Json invite = rpc(Who::owner, "create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 1}});
        await(joiner->rpc(QStringLiteral("accept_shared_ledger_invite_v1"), Json{{"p_invite_code", invite.at(0).at("invite_code")}}));
    }
    // A full group can still issue invites. The limit is checked when someone accepts.
    const Json last = rpc(Who::owner, "create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 1}});
    EXPECT_EQ(refusalOf(Who::outsider, QStringLiteral("accept_shared_ledger_invite_v1"), Json{{"p_invite_code", last.at(0).at("invite_code")}}).second,
              "group_full");
    // A removed member is cut off at once and may not come back on a spent code.
    rpc(Who::owner, "delete_shared_ledger_group_v1", Json{{"p_group_id", toStd(group)}});
    // The code that just answered group_full now answers invite_not_active: deleting the group
    // ends its open invites, and that is reported ahead of the full group.
    EXPECT_EQ(refusalOf(Who::outsider, QStringLiteral("accept_shared_ledger_invite_v1"), Json{{"p_invite_code", last.at(0).at("invite_code")}}).second,
              "invite_not_active");
}

// Calls no client would send: each is refused in the hosted form and the
// server goes on answering.
TEST_F(SharedLedgerProcedureTest, HostileProcedureCallsAreRefusedAndTheServerGoesOn) {
    const QString group = householdGroup();
    // Leaves the owner, the admin and the member, the three that the check after each probe
    // counts.
    removeTheRemoved(group);
    struct Probe {
        const char* procedure;
        Json args;
        // Compared with the code of the refusal. The message is left out of it.
        const char* code;
    };
    // An empty array wrapped 40 times, so 41 levels deep, as a value for a parameter that expects
    // text.
    const Json deep = [] {
        Json value = Json::array();
        for (int i = 0; i < 40; ++i) value = Json::array({value});
        return value;
    }();
    // The codes fall into groups. PGRST202 is expected when the argument names do not fit, with
    // one missing or one too many. 22P02 is expected when a value has the wrong type or range,
    // such as the text "168" or the number 1e12 for the hours. A null member id passes as a value
    // and is then refused with 42501.
    const Probe probes[] = {
        {"list_shared_ledger_members_v1", Json::object(), "PGRST202"},
        {"list_shared_ledger_members_v1", Json{{"p_group_id", 12}}, "22P02"},
        {"list_shared_ledger_members_v1", Json{{"p_group_id", Json::array({toStd(group)})}}, "22P02"},
        {"list_shared_ledger_members_v1", Json{{"p_group_id", toStd(group)}, {"p_user_id", toStd(idOf(Who::outsider))}}, "PGRST202"},
        {"create_shared_ledger_group_v2", Json{{"p_name", Json{{"a", 1}}}}, "22P02"},
        {"create_shared_ledger_group_v2", Json{{"p_name", "x"}, {"p_owner_user_id", toStd(idOf(Who::member))}}, "PGRST202"},
        {"create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", "168"}}, "22P02"},
        {"create_shared_ledger_invite_v1", Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", 1e12}}, "22P02"},
        {"accept_shared_ledger_invite_v1", Json{{"p_invite_code", deep}}, "22P02"},
        {"remove_shared_ledger_member_v1", Json{{"p_group_id", toStd(group)}}, "PGRST202"},
        {"update_shared_ledger_member_role_v1", Json{{"p_group_id", toStd(group)}, {"p_member_user_id", nullptr}, {"p_role", "admin"}}, "42501"},
        {"delete_shared_category_moving_expenses_v1", Json{{"p_group_id", toStd(group)}, {"p_category_id", true}, {"p_move_to_category_id", 1}}, "22P02"},
    };
    for (const Probe& probe : probes) {
        // The owner makes the calls, so a refusal comes from the form of the call and not from a
        // lack of rights.
        EXPECT_EQ(refusalOf(Who::owner, QLatin1String(probe.procedure), probe.args).first, QLatin1String(probe.code)) << probe.procedure << " " << probe.args.dump();
        // A valid call after each probe shows that the server still answers. The count of 3 also
        // shows that the probe removed nobody.
        EXPECT_EQ(rpc(Who::owner, "list_shared_ledger_members_v1", Json{{"p_group_id", toStd(group)}}).size(), 3u) << "after " << probe.procedure;
    }
}

// The other members' phones, as the desktop's tests use them.
TEST_F(SharedLedgerProcedureTest, APhonePlaysAnotherMember) {
    // The simulator takes over the client and acts as the owner of a group that is separate from
    // the household.
    test::PhoneSimulator phone(signedInClient(QStringLiteral("phone@example.com")));
    const QString group = await(phone.createSharedGroup(QStringLiteral("Flat")));
    ASSERT_FALSE(group.isEmpty());
    // The inner await runs first, since the invite code has to exist before the member can accept
    // it.
    await(client(Who::member).rpc(QStringLiteral("accept_shared_ledger_invite_v1"),
                                  Json{{"p_invite_code", toStd(await(phone.createSharedInvite(group)))}}));
    // Only the store and the amount are given here. The checks below show that the user ids and
    // source_device are filled in along the way.
    const Json written = await(phone.writeSharedRow(QStringLiteral("sync_shared_expenses"), group, Json{{"store", "Mart"}, {"amount", 4200.0}}));
    EXPECT_EQ(jsonString(written.value("created_by_user_id", Json())), phone.userId());
    const auto seen = await(client(Who::member).from(QStringLiteral("sync_shared_expenses")).select().eq(QStringLiteral("group_id"), toStd(group)).rows());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(jsonString(seen.at(0).value("source_device", Json())), "mobile");
    EXPECT_EQ(jsonString(seen.at(0).value("updated_by_user_id", Json())), phone.userId());

    await(phone.softDeleteShared(QStringLiteral("sync_shared_expenses"), group, jsonString(written.at("cloud_id"))));
    // Read by the other member, to show that the phone's soft delete reaches everyone in the
    // group.
    const auto live = await(client(Who::member).from(QStringLiteral("sync_shared_expenses")).select().is(QStringLiteral("deleted_at"), IsValue::null).rows());
    EXPECT_TRUE(live.empty());

    await(phone.removeSharedMember(group, idOf(Who::member)));
    // Without the deleted_at filter, so the empty answer comes from the lost membership and not
    // from the soft delete before it.
    EXPECT_TRUE(await(client(Who::member).from(QStringLiteral("sync_shared_expenses")).select().rows()).empty());
}

}  // namespace
}  // namespace quillet
