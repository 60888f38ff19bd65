/*
 * Tests the payment methods of a shared group against a development backend and the local table
 * that mirrors it. A successful read copies the group's rows into the mirror, and the mirror
 * answers when the backend fails. Writes need the backend: when it refuses or fails, the mirror
 * keeps its rows as they were. The tests compare the repository's result, the backend's rows and
 * request log, and the mirror's row count, using a client that belongs to the group and one that
 * does not.
 */
#include "features/payment_method/data/shared_payment_method_repository.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "shared_ledger_membership.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

const QString kGroup = QStringLiteral("group-1");
// This is the table on the backend; the local mirror is shared_payment_methods.
const QString kTable = QStringLiteral("sync_shared_payment_methods");

class SharedPaymentMethodRepositoryTest : public test::DevBackendFixture {
protected:
    // The base set-up has to run first because it provides the backend. The member signs in before
    // joining, since the membership is recorded under the user id.
    void SetUp() override {
        DevBackendFixture::SetUp();
        member = signedInClient(QStringLiteral("member@example.com"));
        devbackend::SharedLedgerMembership::of(backend()).addMember(kGroup, userIdOf(*member));
    }
    // Repositories made here share one local database, so a member's and an outsider's store would
    // fill the same mirror.
    SharedPaymentMethodRepository storeOf(std::shared_ptr<BackendClient> client, const QString& group = kGroup) {
        return SharedPaymentMethodRepository(std::move(client), ExpenseDatabase::instance(), group);
    }
    Database& db() { return *test::awaitTask(ExpenseDatabase::instance().database()); }
    // Counts without a filter, so rows marked as deleted are included.
    int mirrorRows() { return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_payment_methods")).toInt(); }
    // Another member's method, written on the backend as the phone does.
    void writeRemote(const QString& cloudId, const QString& name, int sortOrder) {
        // Writes straight into the backend's table, past any client, so neither the membership nor
        // the mirror is involved. Aliases travel as JSON text inside a string.
        backend().writeRow(kTable, Json{{"group_id", toStd(kGroup)}, {"cloud_id", toStd(cloudId)}, {"name", toStd(name)},
                                        {"type", "cash"}, {"aliases", R"(["현금"])"}, {"sort_order", sortOrder},
                                        {"created_at", "2025-03-01T00:00:00.000Z"}, {"updated_at", "2025-03-01T00:00:00.000Z"},
                                        {"source_device", "mobile"}});
    }

    test::DatabaseTestEnv env;
    std::shared_ptr<BackendClient> member;
};

TEST_F(SharedPaymentMethodRepositoryTest, AMembersReadsFillTheMirrorAndWritesUseTheGroupKey) {
    writeRemote(QStringLiteral("remote-1"), QStringLiteral("Wallet"), 0);
    SharedPaymentMethodRepository store = storeOf(member);
    const auto listed = await(store.getActive());
    ASSERT_TRUE(listed.isSuccess()) << listed.message().toStdString();
    ASSERT_EQ(listed.value().size(), 1);
    EXPECT_EQ(listed.value()[0].name, "Wallet");
    EXPECT_EQ(listed.value()[0].aliases, QStringList{"현금"});
    EXPECT_EQ(listed.value()[0].type, PaymentMethodType::cash);
    EXPECT_EQ(mirrorRows(), 1);

    // The log is emptied so that its last entry can be taken as the request of the create below.
    backend().requestLog().clear();
    // The arguments are chosen to be changed: the name loses its spaces, the target of 30000 is
    // dropped and day 10 becomes 1. The sort order 1 follows the existing method at 0.
    const auto created = await(store.create(QStringLiteral(" Visa "), PaymentMethodType::card, {"V"}, 30000, 10));
    ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    EXPECT_FALSE(created.value().alertAmount);  // shared methods carry no target
    EXPECT_EQ(created.value().alertStartDay, 1);
    EXPECT_EQ(created.value().sortOrder, 1);
    const auto& request = backend().requestLog().entries().back();
    EXPECT_EQ(request.method, "POST");
    // The conflict key holds the group as well as the id, so equal ids in two groups do not
    // collide.
    EXPECT_TRUE(request.query.contains("on_conflict=group_id,cloud_id")) << request.query.toStdString();
    std::vector<Json> remote = backend().rows(kTable);
    ASSERT_EQ(remote.size(), 2u);
    EXPECT_EQ(remote[1]["name"], "Visa");
    EXPECT_EQ(remote[1]["source_device"], "desktop");
    EXPECT_EQ(mirrorRows(), 2);

    // The new method moves to position 0 ahead of remote-1 and keeps that position once remote-1
    // is removed.
    ASSERT_TRUE(await(store.reorder({created.value().id, QStringLiteral("remote-1")})).isSuccess());
    ASSERT_TRUE(await(store.remove(QStringLiteral("remote-1"))).isSuccess());
    const auto active = await(store.getActive());
    ASSERT_EQ(active.value().size(), 1);
    EXPECT_EQ(active.value()[0].id, created.value().id);
    EXPECT_EQ(active.value()[0].sortOrder, 0);
    // The removed method is still found here: removal marks the row and leaves it in place.
    EXPECT_EQ(await(store.getAllIncludingDeleted()).value().size(), 2);
}

TEST_F(SharedPaymentMethodRepositoryTest, RefusalsAndMissingRowsWriteNothingHere) {
    SharedPaymentMethodRepository store = storeOf(member);
    // An id without a row gives the same text as a delete that is not allowed, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(await(store.remove(QStringLiteral("not-on-the-backend"))).message(),
              "not_authorized: 별도 가계부 지출수단 삭제 실패");

    writeRemote(QStringLiteral("remote-1"), QStringLiteral("Wallet"), 0);
    // Signed in like the member but never added to the group, so the refusals below come from
    // membership and not from a missing login.
    std::shared_ptr<BackendClient> outsider = signedInClient(QStringLiteral("outsider@example.com"));
    SharedPaymentMethodRepository foreign = storeOf(outsider);
    EXPECT_EQ(await(foreign.create(QStringLiteral("Visa"), PaymentMethodType::card, {}, {}, 1)).message(),
              "not_authorized: 별도 가계부 지출수단 저장 실패");
    EXPECT_EQ(await(foreign.remove(QStringLiteral("remote-1"))).message(),
              "not_authorized: 별도 가계부 지출수단 삭제 실패");
    // For reads, a lack of rights is no failure: the result holds an empty list.
    EXPECT_TRUE(await(foreign.getActive()).value().isEmpty());  // the group's rows stay hidden
    // The member's store has not read since the remote row was written, so a row here could only
    // come from the outsider's calls.
    EXPECT_EQ(mirrorRows(), 0);
    EXPECT_EQ(backend().rows(kTable).size(), 1u);
    EXPECT_TRUE(backend().rows(kTable)[0]["deleted_at"].is_null());

    // A group id of spaces counts as missing, just like an empty one, and both kinds of read
    // refuse it.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        SharedPaymentMethodRepository noGroup = storeOf(member, blank);
        EXPECT_EQ(await(noGroup.getActive()).message(), "Shared group id is required");
        EXPECT_EQ(await(noGroup.getAllIncludingDeleted()).message(), "Shared group id is required");
    }
}

TEST_F(SharedPaymentMethodRepositoryTest, OfflineReadsComeFromTheMirrorAndCreatesFail) {
    writeRemote(QStringLiteral("remote-1"), QStringLiteral("Wallet"), 0);
    SharedPaymentMethodRepository store = storeOf(member);
    // This online read fills the mirror; without it the offline read would have nothing to return.
    ASSERT_EQ(await(store.getActive()).value().size(), 1);

    // The fault covers only paths that start with this table's REST address, and answers them with
    // status 503.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/") + kTable,
                               .status = 503});
    const auto offline = await(store.getActive());
    ASSERT_TRUE(offline.isSuccess());
    EXPECT_EQ(offline.value().size(), 1);
    // A create is not queued for later: it fails at once with the cause after the prefix, and no
    // row is left in the mirror.
    const auto created = await(store.create(QStringLiteral("Visa"), PaymentMethodType::card, {}, {}, 1));
    EXPECT_TRUE(created.message().startsWith("별도 가계부 지출수단 저장 실패: ")) << created.message().toStdString();
    EXPECT_EQ(mirrorRows(), 1);
}

}  // namespace
}  // namespace quillet
