/*
 * Drives the payment-method view model through its provider, over a real database with a fixed
 * date and recorded analytics. Tests seed rows with SQL or send intents, then poll until the state
 * or the event count reaches the expected value, since loads and writes finish later. The fixture
 * installs the clock and opens the database before a test body runs. Spending sums, alert cycles,
 * analytics events and the two ways of reporting an error are all read from the published state or
 * the recorder.
 */
#include "features/payment_method/presentation/payment_method_view_model.h"

#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;
using test::processEventsUntil;

// The container is declared last and so is destroyed first, while the database and clock still
// exist. The destructor body clears the installed clock before the clock member itself goes away.
class PaymentMethodViewModelTest : public ::testing::Test {
protected:
    PaymentMethodViewModelTest() {
        Clock::install(&clock);
        awaitTask(ExpenseDatabase::instance().database());
    }
    ~PaymentMethodViewModelTest() override { Clock::install(nullptr); }

    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // The default scope key stands for the personal list, as the ledger_scope of the recorded
    // events confirms.
    std::shared_ptr<PaymentMethodViewModel> viewModel() {
        return container.read(paymentMethodViewModelProvider(PaymentMethodScopeKey()));
    }
    // Null while the state is loading or an error. The pointer leads into the view model's current
    // state, so fetch it again after a change and do not keep it.
    const PaymentMethodLoaded* loaded() { return std::get_if<PaymentMethodLoaded>(&viewModel()->state()); }
    // Waits until the view model shows `count` methods.
    const PaymentMethodLoaded& waitForItems(int count) {
        // A non-fatal check is used because fatal gtest assertions work only in functions that
        // return void.
        EXPECT_TRUE(processEventsUntil([&] { return loaded() && loaded()->items.size() == count; }));
        return *loaded();
    }
    void addExpense(const QString& methodId, double amount, const QDateTime& when) {
        db().insert(QStringLiteral("expenses"), Row{{"store", "s"}, {"amount", amount}, {"categoryId", "food"},
                                                    {"date", when.toMSecsSinceEpoch()}, {"payment_method_id", methodId}});
    }
    // An absent target is stored as null, which is different from a stored 0. The id doubles as
    // the name.
    QString insertMethod(const QString& id, std::optional<qint64> target, int startDay) {
        db().insert(QStringLiteral("payment_methods"),
                    Row{{"id", id}, {"name", id}, {"alert_amount", nullable(target)}, {"alert_start_day", startDay},
                        {"created_at", "2025-01-01T00:00:00.000"}});
        return id;
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    test::RecordedAnalytics analytics;
    ProviderContainer container;
};

TEST_F(PaymentMethodViewModelTest, SpentIsAllTimeWithoutATargetAndTheCycleWithOne) {
    insertMethod("plain", std::nullopt, 1);
    // A target of 0 behaves like no target: the 2020 expense still counts and there is no
    // progress.
    insertMethod("zero", 0, 1);
    insertMethod("target", 50000, 25);
    // Day 31 has not come yet on 10 March, so the cycle began in February, where the start is
    // pulled back to the month's last day.
    insertMethod("short", 10000, 31);
    addExpense("plain", 1000, QDateTime(QDate(1971, 1, 1), QTime(0, 0)));
    addExpense("plain", 2000, QDateTime(QDate(2025, 3, 9), QTime(12, 0)));
    addExpense("zero", 300, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    addExpense("target", 60000, QDateTime(QDate(2025, 2, 25), QTime(0, 0)));     // the cycle's first moment
    addExpense("target", 7000, QDateTime(QDate(2025, 2, 24), QTime(23, 59)));    // the cycle before
    addExpense("short", 4000, QDateTime(QDate(2025, 2, 28), QTime(10, 0)));      // February's start moves to the 28th

    const PaymentMethodLoaded& state = waitForItems(4);
    EXPECT_TRUE(state.supportsAlerts);
    // An id that is not in the list gives a default item, so a missing row shows up as failed
    // value checks.
    const auto item = [&](const QString& id) {
        for (const PaymentMethodItem& entry : state.items)
            if (entry.method.id == id) return entry;
        return PaymentMethodItem{};
    };
    EXPECT_DOUBLE_EQ(item("plain").spent, 3000);
    EXPECT_FALSE(item("plain").progress() || item("plain").cycleStart);
    EXPECT_DOUBLE_EQ(item("zero").spent, 300);
    EXPECT_FALSE(item("zero").progress());
    EXPECT_DOUBLE_EQ(item("target").spent, 60000);
    // 60000 of 50000 would be 1.2; progress stops at 1.0. The 7000 spent one minute before the
    // cycle is left out of the sum.
    EXPECT_EQ(item("target").progress(), 1.0);
    EXPECT_EQ(item("target").cycleStart, QDateTime(QDate(2025, 2, 25), QTime(0, 0)));
    // The end is inclusive: the last millisecond before the next start on 25 March.
    EXPECT_EQ(item("target").cycleEnd, QDateTime(QDate(2025, 3, 24), QTime(23, 59, 59, 999)));
    EXPECT_EQ(item("short").cycleStart, QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
    // March has a 31st, so the next cycle starts there and this one ends on the 30th. The shift to
    // the 28th applies to February alone.
    EXPECT_EQ(item("short").cycleEnd, QDateTime(QDate(2025, 3, 30), QTime(23, 59, 59, 999)));
    EXPECT_DOUBLE_EQ(item("short").spent, 4000);
}

TEST_F(PaymentMethodViewModelTest, ChangesReloadAndSendOneEventEachButNoneForAReorder) {
    waitForItems(0);
    viewModel()->onIntent(CreatePaymentMethod{QStringLiteral("Visa"), PaymentMethodType::card, {}, std::nullopt, 1});
    waitForItems(1);
    viewModel()->onIntent(CreatePaymentMethod{QStringLiteral("Cash"), PaymentMethodType::cash, {}, std::nullopt, 1});
    const PaymentMethodLoaded& two = waitForItems(2);
    // The ids are copied out now because later intents replace the list that this reference looks
    // into.
    const QString visaId = two.items[0].method.id;
    const QString cashId = two.items[1].method.id;
    // The list and the event are waited for separately, as the list reaching its new size does not
    // prove that the event has been recorded.
    ASSERT_TRUE(processEventsUntil([&] { return analytics.count("payment_method_changed") == 2; }));

    viewModel()->onIntent(ReorderPaymentMethods{{cashId, visaId}});
    ASSERT_TRUE(processEventsUntil([&] { return loaded()->items[0].method.id == cashId; }));
    // After the reorder Visa sits at index 1, so this copy is the Visa entry.
    PaymentMethodEntity renamed = loaded()->items[1].method;
    renamed.name = QStringLiteral("Visa Gold");
    viewModel()->onIntent(UpdatePaymentMethod{renamed, false});
    ASSERT_TRUE(processEventsUntil([&] { return loaded()->items[1].method.name == "Visa Gold"; }));
    viewModel()->onIntent(DeletePaymentMethod{cashId});
    waitForItems(1);
    // Two creates, one update and one delete make four; an event for the reorder would make five.
    ASSERT_TRUE(processEventsUntil([&] { return analytics.count("payment_method_changed") == 4; }));

    const std::vector<Json> events = analytics.named("payment_method_changed");
    const char* actions[] = {"created", "created", "updated", "deleted"};
    // Each total is the number of methods after the change: 1 and 2 for the creates, still 2 after
    // the rename, 1 after the delete.
    const int totals[] = {1, 2, 2, 1};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["action"], actions[i]);
        EXPECT_EQ(events[i]["total_count"], totals[i]);
        EXPECT_EQ(events[i]["ledger_scope"], "personal");
    }

    // A failed delete reloads the list and shows the store's text.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON payment_methods BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // The trigger fires on UPDATE, and it stops this delete because a delete marks the row and
    // does not remove it.
    viewModel()->onIntent(DeletePaymentMethod{visaId});
    ASSERT_TRUE(processEventsUntil([&] { return loaded()->errorMessage.has_value(); }));
    EXPECT_TRUE(loaded()->errorMessage->startsWith("지출수단 삭제 실패: ")) << loaded()->errorMessage->toStdString();
    EXPECT_TRUE(loaded()->errorMessage->contains("locked"));
    // The state stays PaymentMethodLoaded with its one item and carries the message beside it; the
    // failed change adds no event.
    EXPECT_EQ(loaded()->items.size(), 1);
    EXPECT_EQ(analytics.count("payment_method_changed"), 4);
}

TEST_F(PaymentMethodViewModelTest, AFailedFirstLoadIsAnErrorUntilARetrySucceeds) {
    // Renaming the table must come before the first viewModel() call, so that the very first load
    // finds no table.
    db().exec(QStringLiteral("ALTER TABLE payment_methods RENAME TO payment_methods_away"));
    // With no list to keep, the failure becomes a state of its own, unlike the failed delete
    // above.
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<PaymentMethodError>(viewModel()->state()); }));
    EXPECT_TRUE(std::get<PaymentMethodError>(viewModel()->state()).message.startsWith("지출수단 조회 실패: "));
    db().exec(QStringLiteral("ALTER TABLE payment_methods_away RENAME TO payment_methods"));
    awaitTask(viewModel()->load());
    EXPECT_TRUE(loaded());

    // A change of the expense data reloads the sums.
    insertMethod("m", std::nullopt, 1);
    // The row was inserted directly in the table, past the view model, so this signal is what
    // makes it read again.
    notifyExpenseDataChanged(container);
    waitForItems(1);
}

}  // namespace
}  // namespace quillet
