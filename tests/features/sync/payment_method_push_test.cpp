/*
 * Checks that a payment method written through its repository reaches the backend, and that two
 * other writes do not: an update of a method the database lacks, and one made with the push
 * session off. The first must fail and send nothing, the second must succeed locally and stay
 * marked as dirty.
 */
#include "features/payment_method/data/payment_method_repository.h"

#include "features/sync/data/sync_push_service.h"
#include "pushing_sync_test.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

class PaymentMethodPushTest : public test::PushingSyncTest {
protected:
    int dirtyOf(const QString& id) {
        return db->queryValue(QStringLiteral("SELECT is_dirty FROM payment_methods WHERE id = ?"), {id}).toInt();
    }

    PaymentMethodRepository repository{PaymentMethodDataSource(ExpenseDatabase::instance())};
};

TEST_F(PaymentMethodPushTest, WritesReachTheBackendAndAnAbsentMethodIsNotResurrected) {
    const auto created = await(repository.create(QStringLiteral("Visa"), PaymentMethodType::card, {"신한"}, 50000, 25));
    ASSERT_TRUE(created.isSuccess());
    settle();
    std::vector<Json> rows = cloudRows(QStringLiteral("sync_payment_methods"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["cloud_id"], toStd(created.value().id));
    EXPECT_EQ(rows[0]["name"], "Visa");
    // The alias list travels as JSON text inside a string column, not as a JSON array, so it is
    // compared with the literal text.
    EXPECT_EQ(rows[0]["aliases"], R"(["신한"])");
    EXPECT_EQ(rows[0]["source_device"], "desktop");
    EXPECT_EQ(dirtyOf(created.value().id), 0);

    // An edit of a method this PC no longer holds sends nothing.
    PaymentMethodEntity absent = created.value();
    absent.id = QStringLiteral("3b7f6f8e-0000-4000-8000-000000000000");
    // The create above has already posted to this table. Clearing the log makes the count of 0
    // below speak for the update alone.
    backend().requestLog().clear();
    EXPECT_TRUE(await(repository.update(absent, false)).isFailure());
    settle();
    EXPECT_EQ(requests("POST", "/rest/v1/sync_payment_methods"), 0);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_payment_methods")).size(), 1u);

    // With the session off the write stays dirty for the next synchronisation.
    service->setSessionActive(false);
    PaymentMethodEntity renamed = created.value();
    renamed.name = QStringLiteral("Visa Gold");
    ASSERT_TRUE(await(repository.update(renamed, false)).isSuccess());
    settle();
    // The two sides now differ on purpose: "Visa Gold" here, "Visa" on the backend. The flag is
    // what marks the row as still to be sent.
    EXPECT_EQ(dirtyOf(renamed.id), 1);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_payment_methods"))[0]["name"], "Visa");
}

}  // namespace
}  // namespace quillet
