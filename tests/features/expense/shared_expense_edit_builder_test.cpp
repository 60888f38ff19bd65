/*
 * Checks how the edit form turns into shared expense rows, for a single expense and for a series
 * of instalments. The tests fill a form, optionally attach the stored row being edited, and look
 * at which side each value of the result comes from. A stored row keeps its identity and origin,
 * while the form decides the editable values. The clock time and the maker of new group ids are
 * passed in through the form, so results are fixed.
 */
#include "features/expense/domain/shared_expense_edit_builder.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The parse results are dereferenced unchecked, so both texts have to stay valid times.
const Instant kNow = *Instant::parse(u"2025-03-10T09:30:00.000");
const Instant kCreated = *Instant::parse(u"2025-01-02T08:00:00.000");

// A complete form for a new expense: it has no stored row, and a case changes only what it is
// about.
SharedExpenseEditBuilder::Form form() {
    SharedExpenseEditBuilder::Form values;
    values.currentUserId = "me";
    values.date = QDateTime(QDate(2025, 3, 9), QTime(12, 30));
    values.groupId = "g-1";
    values.amount = 4500;
    values.memo = "lunch";
    values.items = {PurchaseItem{"Soup", 1, 4500, 4500}};
    values.newInstallmentGroupId = [] { return QString("new-group"); };
    values.now = kNow;
    values.sharedCategoryId = "food";
    values.store = "Cafe";
    values.receiptImagePath = "picked.jpg";
    return values;
}

// Creator, image, creation time and input source differ from what a new row would get from the
// form, so a check can tell which side won.
SharedExpense storedRow() {
    SharedExpense row;
    row.id = 7;
    row.cloudId = "stored-cloud";
    row.groupId = "g-1";
    row.createdByUserId = "partner";
    row.originalText = "ocr";
    row.imagePath = "stored.jpg";
    row.isInstallment = true;
    row.installmentMonths = 3;
    row.installmentCurrent = 2;
    row.installmentGroupId = "series";
    row.createdAt = kCreated;
    row.inputSource = ExpenseInputSource::scan;
    row.aiSuggestedCategoryId = "ai-food";
    row.paymentMethodId = "card";
    return row;
}

TEST(SharedExpenseEditBuilderTest, AFormBecomesTheSharedRow) {
    struct Case {
        const char* name;
        std::function<void(SharedExpenseEditBuilder::Form&)> edit;
        // Looks only at the values its case is about; the others go unchecked there.
        std::function<void(const SharedExpense&)> check;
    };
    const Case cases[] = {
        {"a new expense", [](auto&) {},
         [](const SharedExpense& row) {
             EXPECT_FALSE(row.id);
             EXPECT_FALSE(row.cloudId);
             EXPECT_FALSE(row.isInstallment);
             EXPECT_FALSE(row.installmentGroupId);
             // A new row gets one time for both fields, while an edit moves only the updated time.
             EXPECT_EQ(row.createdAt, row.updatedAt);
             EXPECT_EQ(row.createdByUserId, "me");
             EXPECT_EQ(row.inputSource, ExpenseInputSource::manual);
             EXPECT_EQ(row.imagePath, "picked.jpg");
             EXPECT_EQ(row.date, QDateTime(QDate(2025, 3, 9), QTime(12, 30)).toMSecsSinceEpoch());
         }},
        {"an empty memo and no items", [](auto& f) { f.memo.clear(); f.items.clear(); },
         [](const SharedExpense& row) {
             // Empty text and an empty list become absent values, not empty ones.
             EXPECT_FALSE(row.memo);
             EXPECT_FALSE(row.items);
         }},
        {"an edit keeps id, cloud id, creator, links and image", [](auto& f) { f.stored = storedRow(); f.paymentMethodId.reset(); },
         [](const SharedExpense& row) {
             EXPECT_EQ(row.id, 7);
             EXPECT_EQ(row.cloudId, "stored-cloud");
             EXPECT_EQ(row.createdByUserId, "partner");
             EXPECT_EQ(row.createdAt, kCreated);
             // The form's time, where the creation time above stays that of the stored row.
             EXPECT_EQ(row.updatedAt, kNow);
             EXPECT_EQ(row.originalText, "ocr");
             EXPECT_EQ(row.imagePath, "stored.jpg");  // even though the form names another
             EXPECT_EQ(row.inputSource, ExpenseInputSource::scan);
             EXPECT_EQ(row.aiSuggestedCategoryId, "ai-food");
             // The form gives no number of months in this case, so the stored 3 stays.
             EXPECT_EQ(row.installmentMonths, 3);
             EXPECT_EQ(row.installmentCurrent, 2);
             EXPECT_EQ(row.installmentGroupId, "series");
             EXPECT_FALSE(row.paymentMethodId);  // none clears it
             EXPECT_EQ(row.store, "Cafe");
         }},
        {"an instalment edit without a group gets a new one", [](auto& f) {
             SharedExpense stored = storedRow();
             // With the group and the position both gone, the row has to get a fresh group id and
             // start at position 1.
             stored.installmentGroupId.reset();
             stored.installmentCurrent.reset();
             f.stored = stored;
             f.installmentMonths = 6;
         },
         [](const SharedExpense& row) {
             EXPECT_EQ(row.installmentGroupId, "new-group");
             EXPECT_EQ(row.installmentCurrent, 1);
             // The form's 6 wins over the 3 in the stored row.
             EXPECT_EQ(row.installmentMonths, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh form, so edits do not leak into the next one.
        SharedExpenseEditBuilder::Form values = form();
        c.edit(values);
        c.check(SharedExpenseEditBuilder::build(values));
    }
}

TEST(SharedExpenseEditBuilderTest, InstalmentDatesKeepTheDayOrTakeTheMonthsLast) {
    struct Case {
        QDateTime from;
        int months;
        QDateTime want;
    };
    // The 750 milliseconds have to disappear: results are cut to whole seconds, even when no month
    // is added.
    const QTime time(14, 5, 9, 750);
    const QTime kept(14, 5, 9);
    // 31 January plus one month has no matching day, so it becomes 28 February in 2025 and 29
    // February in the leap year 2024. 15 November plus two months keeps its day and crosses into
    // 2026.
    const Case cases[] = {
        {QDateTime(QDate(2025, 1, 31), time), 1, QDateTime(QDate(2025, 2, 28), kept)},
        {QDateTime(QDate(2024, 1, 31), time), 1, QDateTime(QDate(2024, 2, 29), kept)},
        {QDateTime(QDate(2025, 3, 31), time), 1, QDateTime(QDate(2025, 4, 30), kept)},
        {QDateTime(QDate(2025, 11, 15), time), 2, QDateTime(QDate(2026, 1, 15), kept)},
        {QDateTime(QDate(2025, 5, 20), time), 0, QDateTime(QDate(2025, 5, 20), kept)},
    };
    for (const Case& c : cases) EXPECT_EQ(SharedExpenseEditBuilder::adjustInstallmentDate(c.from, c.months), c.want) << c.from.toString().toStdString();
}

TEST(SharedExpenseEditBuilderTest, ASeriesHasOneRowPerMonthWithDerivedCloudIds) {
    SharedExpenseEditBuilder::SeriesForm series;
    // The number of amounts sets the number of rows. These three add up to the 10000 of the one
    // item, with the spare unit in the first.
    series.amounts = {3334, 3333, 3333};
    series.firstDate = QDateTime(QDate(2025, 1, 31), QTime(10, 0));
    series.currentUserId = "me";
    series.groupId = "g-1";
    series.installmentGroupId = "X";
    series.items = {PurchaseItem{"Desk", 1, 10000, 10000}};
    series.memo = "desk";
    series.now = kNow;
    series.sharedCategoryId = "home";
    series.store = "Shop";

    QList<SharedExpense> rows = SharedExpenseEditBuilder::buildInstallmentSeries(series);
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Positions count from 1, so the row at index 0 gets "X-r1".
        EXPECT_EQ(rows[i].cloudId, "X-r" + QString::number(i + 1));
        EXPECT_EQ(rows[i].installmentCurrent, i + 1);
        EXPECT_EQ(rows[i].installmentMonths, 3);
        // The purchase items sit on the first row alone, so the desk appears once in the series
        // and not three times.
        EXPECT_EQ(rows[i].items.has_value(), i == 0);
        EXPECT_EQ(rows[i].memo, "desk");
        EXPECT_TRUE(rows[i].isInstallment);
    }
    // The series starts on 31 January, so its second row falls on the last day of February.
    EXPECT_EQ(rows[1].date, QDateTime(QDate(2025, 2, 28), QTime(10, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(rows[0].amount, 3334.0);

    // Editing the first row of a stored series keeps it; the later rows are new.
    series.stored = storedRow();
    // Only the first row takes over the stored identity, creator and image. The others are built
    // like new rows, with no local id and the current user as creator.
    rows = SharedExpenseEditBuilder::buildInstallmentSeries(series);
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(rows[0].cloudId, "stored-cloud");
    EXPECT_EQ(rows[0].createdByUserId, "partner");
    EXPECT_EQ(rows[0].imagePath, "stored.jpg");
    EXPECT_FALSE(rows[1].id);
    // The derived id uses the group id of the form, "X", although the stored row belongs to
    // "series".
    EXPECT_EQ(rows[1].cloudId, "X-r2");
    EXPECT_EQ(rows[1].createdByUserId, "me");
    EXPECT_EQ(rows[1].createdAt, kNow);
}

}  // namespace
}  // namespace quillet
