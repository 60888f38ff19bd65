/*
 * Checks the calculations behind the expense form: splitting a total into payments, dating them,
 * deciding whether the amount follows the purchased items, and writing a calculator expression for
 * display. The tests are mostly tables of inputs and expected results and need neither a fixture
 * nor a database.
 */
#include "features/expense/domain/calculator_utils.h"
#include "features/expense/domain/installment_calculator.h"
#include "features/expense/domain/purchase_item_amount_sync.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace quillet::test {
namespace {

// Only the totals differ between the items, so the cases below turn on totalPrice alone.
QList<PurchaseItem> items(std::initializer_list<double> totals) {
    QList<PurchaseItem> list;
    for (double total : totals) {
        PurchaseItem item;
        item.name = QStringLiteral("item");
        item.totalPrice = total;
        list.append(item);
    }
    return list;
}

// Each payment is the total divided by the months, rounded down, and the last one takes what is
// left: 10 in 4 gives 2, 2, 2 and 10 - 6 = 4. A total smaller than the months therefore starts
// with 0, and 0 months counts as one payment.
TEST(InstallmentCalculatorTest, TheRemainderGoesToTheLastPayment) {
    struct Case {
        qint64 total;
        qint64 months;
        QList<qint64> amounts;
    };
    // 100 / 12 rounds down to 8; eleven payments make 88 and leave 12.
    const QList<qint64> twelveOf100{8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 12};
    for (const Case& c : {Case{100000, 3, {33333, 33333, 33334}}, Case{1, 2, {0, 1}}, Case{10, 4, {2, 2, 2, 4}},
                          Case{100, 12, twelveOf100}, Case{5000, 1, {5000}}, Case{5000, 0, {5000}}}) {
        EXPECT_EQ(InstallmentCalculator::getInstallmentAmounts(c.total, c.months), c.amounts) << c.total << " in " << c.months;
    }
}

TEST(InstallmentCalculatorTest, PaymentsKeepTheDayOrTakeTheMonthsLastDayAndDropTheMilliseconds) {
    const qint64 start = QDateTime(QDate(2026, 1, 31), QTime(14, 30, 15, 500)).toMSecsSinceEpoch();
    // March is back on the 31st after February's 28th, so a date is reckoned from the start and
    // not from the payment before it.
    const QList<QDate> expected{QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(InstallmentCalculator::paymentDate(start, i)),
                  QDateTime(expected[i], QTime(14, 30, 15)));
    }
    // November plus five months is April of the next year.
    const qint64 november = QDateTime(QDate(2025, 11, 10), QTime(9, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(InstallmentCalculator::paymentDate(november, 5)).date(), QDate(2026, 4, 10));
    EXPECT_TRUE(InstallmentCalculator::newGroupId().startsWith(QStringLiteral("inst_")));
}

TEST(ResolveAmountAfterItemsChangeTest, FollowsTheItemsOnlyWhileTheAmountDid) {
    struct Case {
        const char* name;
        qint64 amount;
        QList<PurchaseItem> previous;
        QList<PurchaseItem> next;
        // No value means that the amount stays as it is.
        std::optional<qint64> expected;
    };
    // The amount is compared with the sum of the previous items: 101 against 100 still follows, 90
    // against 100 does not. A sum that falls from 120 to 100 changes nothing, even though the
    // amount matched it before.
    const Case cases[] = {
        {"first item on an empty amount", 0, {}, items({450}), 450},
        {"amount equal to the items", 100, items({100}), items({100, 20}), 120},
        {"amount set apart from the items", 90, items({100}), items({100, 20}), std::nullopt},
        {"distance of exactly one still follows", 101, items({100}), items({100, 50}), 150},
        {"removing an item keeps the amount", 120, items({100, 20}), items({100}), std::nullopt},
        {"half rounds away from zero", 0, {}, items({499.5}), 500},
        {"unchanged total", 100, items({100}), items({100}), std::nullopt},
    };
    // The function takes the next items before the previous ones, the reverse of their order in
    // the table.
    for (const Case& c : cases) EXPECT_EQ(resolveAmountAfterItemsChange(c.amount, c.next, c.previous), c.expected) << c.name;
}

TEST(CalculatorUtilsTest, FormatsTheExpressionForDisplay) {
    struct Case {
        QString expression;
        qint64 amount;
        QString expected;
    };
    // The amount counts only when the expression is empty. A multiplication or division puts the
    // first operand in brackets, and a trailing operator gets no space after it.
    const Case cases[] = {
        {QStringLiteral("120×3+50"), 0, QStringLiteral("(120) × 3 + 50")},
        {QStringLiteral("100÷4"), 0, QStringLiteral("(100) ÷ 4")},
        {QStringLiteral("1000+2500"), 0, QStringLiteral("1,000 + 2,500")},
        {QStringLiteral("500+"), 0, QStringLiteral("500 +")},
        {QStringLiteral("-5"), 0, QStringLiteral(" - 5")},
        {QString(), 0, QStringLiteral("0")},
        {QString(), 1234567, QStringLiteral("1,234,567")},
    };
    for (const Case& c : cases) EXPECT_EQ(CalculatorUtils::formatExpressionForDisplay(c.expression, c.amount), c.expected) << c.expression.toStdString();
}

}  // namespace
}  // namespace quillet::test
