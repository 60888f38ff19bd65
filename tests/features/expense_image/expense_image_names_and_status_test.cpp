/*
 * Checks the rules behind an expense photo's file name and its cloud storage status, with fixed
 * dates in place of the real clock. The name tests first clean a store name alone, then build
 * whole names from date, store, rounded amount and page number. The status test feeds upload and
 * purge times to a countdown of 60 days.
 */
#include "features/expense_image/domain/expense_image_cloud_status.h"
#include "features/expense_image/domain/expense_image_file_name.h"
#include "models/expense.h"
#include "support/qt_printers.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Noon local time keeps the stored moment well inside the given day, so the date in the name is
// the day passed in.
Expense expenseOf(const QString& store, double amount, QDate day) {
    Expense expense;
    expense.store = store;
    expense.amount = amount;
    expense.date = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    return expense;
}

TEST(ExpenseImageFileNameTest, StoreNamesLoseWhatWindowsRefuses) {
    struct Case {
        QString store;
        QString want;
    };
    const QString forty = QString(40, QLatin1Char('a'));
    // 29 letters and an emoji: the cut at 30 units would split its pair.
    const QString emojiAtCut = QString(29, QLatin1Char('b')) + QString::fromUtf8("😀") + "tail";
    // A tab becomes a blank, but other control characters vanish. Trailing dots and blanks go even
    // when they are mixed. The bell literal is split because \x07 followed by the a of "and" would
    // be read as one longer hex escape.
    const Case cases[] = {
        {QString::fromUtf8("동네/마트:1호점"), QString::fromUtf8("동네마트1호점")},
        {"a\\b*c?d\"e<f>g|h", "abcdefgh"},
        {"  two   blanks\tand tab  ", "two blanks and tab"},
        {QStringLiteral("bell\x07" "and\x1f" "unit"), "bellandunit"},
        {"ends with dots...", "ends with dots"},
        {"dot then blank . ", "dot then blank"},
        {forty, QString(30, QLatin1Char('a'))},
        {emojiAtCut, QString(29, QLatin1Char('b'))},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpenseImageFileName::cleanStoreName(c.store), c.want) << c.store.toStdString();
}

TEST(ExpenseImageFileNameTest, SuggestedNamesCarryDateStoreAmountAndPage) {
    // The page index counts from 0 and shows only when there are several pages: index 1 of 3 gives
    // _2, index 0 of 1 gives nothing. The 4500.4 is rounded to 4500.
    const Expense expense = expenseOf(QString::fromUtf8("동네/마트:1호점"), 4500.4, QDate(2024, 3, 5));
    const QDateTime now(QDate(2024, 3, 6), QTime(7, 8, 9));
    const QString single = ExpenseImageFileName::suggested(expense, 0, 1, now);
    EXPECT_EQ(single, QString::fromUtf8("2024-03-05_동네마트1호점_4500.jpg"));
    EXPECT_EQ(ExpenseImageFileName::withInfo(single, false), QString::fromUtf8("2024-03-05_동네마트1호점_4500_info.jpg"));
    EXPECT_EQ(ExpenseImageFileName::withInfo(single, true), QString::fromUtf8("2024-03-05_동네마트1호점_4500_info.png"));
    EXPECT_EQ(ExpenseImageFileName::suggested(expense, 1, 3, now), QString::fromUtf8("2024-03-05_동네마트1호점_4500_2.jpg"));
    // A half rounds up: 2.5 gives 3, where cutting off or rounding to even would give 2.
    EXPECT_EQ(ExpenseImageFileName::suggested(expenseOf("x", 2.5, QDate(2024, 1, 2)), 0, 1, now), "2024-01-02_x_3.jpg");
    // Without an expense the name falls back to the time passed in, each part padded to two
    // digits.
    EXPECT_EQ(ExpenseImageFileName::suggested(std::nullopt, 0, 1, now), "photo_20240306_070809.jpg");
    EXPECT_EQ(ExpenseImageFileName::suggested(std::nullopt, 2, 3, now), "photo_20240306_070809_3.jpg");
}

TEST(ExpenseImageCloudStatusTest, DaysLeftExpiryAndSession) {
    using Kind = ExpenseImageCloudStatus::Kind;
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2024, 3, 20), QTime(15, 0)));
    const auto daysBefore = [&](qint64 days, qint64 hours = 0) {
        return std::optional(now.addMicroseconds(-(days * 24 + hours) * 3600LL * 1000 * 1000));
    };
    struct Case {
        bool session;
        std::optional<Instant> purged;
        std::optional<Instant> uploaded;
        std::optional<ExpenseImageCloudStatus> want;
    };
    // Days left are whole days, rounded down: 10 days and 3 hours after the upload, 49 days and 21
    // hours of the 60 remain, so 49. With one hour to go the count is 0 but the photo is not yet
    // expired. A purge time wins over a recent upload.
    const Case cases[] = {
        {true, std::nullopt, daysBefore(10, 3), ExpenseImageCloudStatus{Kind::daysLeft, 49}},
        {false, std::nullopt, daysBefore(10, 3), std::nullopt},
        {true, std::nullopt, daysBefore(0, 0), ExpenseImageCloudStatus{Kind::daysLeft, 60}},
        {true, std::nullopt, daysBefore(0, 1), ExpenseImageCloudStatus{Kind::daysLeft, 59}},
        {true, std::nullopt, daysBefore(59, 23), ExpenseImageCloudStatus{Kind::daysLeft, 0}},
        {true, std::nullopt, daysBefore(60, 1), ExpenseImageCloudStatus{Kind::expired, 0}},
        {true, daysBefore(1), daysBefore(5), ExpenseImageCloudStatus{Kind::expired, 0}},
        {true, std::nullopt, std::nullopt, ExpenseImageCloudStatus{Kind::notUploaded, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpenseImageCloudStatus::of(c.session, c.purged, c.uploaded, now), c.want);
    // This check takes no session, and without an upload time it does not assume expiry.
    EXPECT_TRUE(ExpenseImageCloudStatus::isLikelyExpired(std::nullopt, daysBefore(61), now));
    EXPECT_FALSE(ExpenseImageCloudStatus::isLikelyExpired(std::nullopt, daysBefore(59), now));
    EXPECT_FALSE(ExpenseImageCloudStatus::isLikelyExpired(std::nullopt, std::nullopt, now));
}

}  // namespace
}  // namespace quillet
