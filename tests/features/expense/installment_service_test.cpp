/*
 * Checks both ways an installment series comes about: saved from a form, or converted from an
 * expense already stored. Each test runs the service over a real repository on the test database,
 * takes the group id from the first payment and reads the whole series back through it. The checks
 * cover how the total is split, how monthly dates fall and which fields reach the later payments.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/domain/installment_service.h"
#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The service takes the repository when it is built, so it has to stay declared after it.
class InstallmentServiceTest : public ExpenseStoreTest {
protected:
    // The tests index the result by position, so they rely on the payments coming back in
    // installment order.
    QList<Expense> series(const QString& groupId) { return repository->getByInstallmentGroupId(groupId).value(); }

    FakeClock clock{QDateTime(QDate(2026, 1, 10), QTime(9, 0))};
    RecordingPushTarget push;
    std::shared_ptr<ExpenseRepositoryImpl> repository = std::make_shared<ExpenseRepositoryImpl>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    InstallmentService service{repository};
};

TEST_F(InstallmentServiceTest, ASavedSeriesCarriesTheFormOnEveryPaymentAndItsItemsOnTheFirst) {
    PurchaseItem item;
    item.name = "Laptop";
    item.totalPrice = 100000;
    // The start date is the 31st and the total does not divide by 3, so both the shorter month and
    // the rounding are put to the test.
    InstallmentService::SeriesForm form{.categoryId = "shopping",
                                        .startDate = localMs(QDate(2026, 1, 31), QTime(14, 30)),
                                        .memo = QString("work"),
                                        .store = "Shop",
                                        .total = 100000,
                                        .months = 3,
                                        .paymentMethodId = QString("card-1"),
                                        .isExcludedFromBudget = true,
                                        .inputSource = ExpenseInputSource::scan,
                                        .aiSuggestedCategoryId = QString("shopping"),
                                        .firstPaymentItems = {item}};
    // The save is a coroutine, and awaitTask gives its result. That result is the id of the first
    // payment, from which the group id is looked up.
    const Result<qint64> first = awaitTask(service.createAndSaveInstallmentExpenses(form));
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    const Expense payment1 = *repository->getById(first.value()).value();
    const QList<Expense> payments = series(*payment1.installmentGroupId);
    ASSERT_EQ(payments.size(), 3);
    // 100000 / 3 gives 33333 with 1 left over, and the last payment takes the remainder, so the
    // three add up to exactly the total.
    const QList<double> amounts{33333, 33333, 33334};
    // February is cut to its last day, yet March returns to the 31st. Dates are therefore counted
    // from the start date; counting from the previous payment would give 28 March.
    const QList<QDate> dates{QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31)};
    for (int i = 0; i < 3; ++i) {
        const Expense& p = payments[i];
        EXPECT_EQ(p.amount, amounts[i]);
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(p.date).date(), dates[i]);
        EXPECT_EQ(p.installmentCurrent, i + 1);
        EXPECT_EQ(p.installmentMonths, 3);
        EXPECT_EQ(p.paymentMethodId, QString("card-1"));
        EXPECT_TRUE(p.isExcludedFromBudget);
        EXPECT_EQ(p.inputSource, ExpenseInputSource::scan);
        EXPECT_EQ(p.memo, QString("work"));
        // The items describe the whole purchase, so repeating them on later payments would list
        // the laptop three times.
        EXPECT_EQ(p.items.size(), i == 0 ? 1 : 0);
        EXPECT_FALSE(p.isEarlyPayoff);
    }
}

TEST_F(InstallmentServiceTest, ConversionKeepsTheExpenseAsPaymentOneAndRefusesBadInput) {
    const qint64 id = insertRow("Shop", localMs(QDate(2025, 11, 30)),
                                Row{{"amount", 90000.0}, {"imagePath", "r.jpg"}, {"payment_method_id", "card-1"},
                                    {"is_excluded_from_budget", 1}});
    const Expense stored = *repository->getById(id).value();
    // Works on a copy, so the stored expense keeps its id for the real conversion below.
    Expense noId = stored;
    noId.id.reset();
    EXPECT_EQ(service.convertToInstallmentSeries(noId, 90000, 3).message(), "할부 전환 실패: 지출 ID가 없습니다");
    // One month is not a series and is refused. Both refusals leave the expense usable, as the
    // conversion that follows succeeds.
    EXPECT_EQ(service.convertToInstallmentSeries(stored, 90000, 1).message(), "할부 전환 실패: 개월 수가 올바르지 않습니다");

    // Returning the same id shows that the existing row becomes payment one and is not replaced by
    // a new record.
    ASSERT_EQ(service.convertToInstallmentSeries(stored, 90000, 3).value(), id);
    const Expense converted = *repository->getById(id).value();
    const QList<Expense> payments = series(*converted.installmentGroupId);
    ASSERT_EQ(payments.size(), 3);
    EXPECT_EQ(payments[0].id, id);
    // 90000 over 3 months divides evenly into 30000, and the original row's amount is lowered to
    // that share.
    EXPECT_EQ(payments[0].amount, 30000);
    EXPECT_TRUE(payments[0].imagePath.has_value());
    // The image and the payment method do not pass to the second payment, while the budget
    // exclusion does reach the third. A series saved from a form differs: there the payment method
    // is on all three.
    EXPECT_FALSE(payments[1].imagePath.has_value());
    EXPECT_FALSE(payments[1].paymentMethodId.has_value());
    EXPECT_TRUE(payments[2].isExcludedFromBudget);
    // Two months after 30 November 2025 crosses the year end and gives 30 January 2026.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(payments[2].date).date(), QDate(2026, 1, 30));
}

}  // namespace
}  // namespace quillet::test
