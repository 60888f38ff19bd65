/*
 * Checks how an Expense is read from a database row, written back, and rebuilt after an edit.
 * Reading is lenient with optional columns, which fall back to a default or to no value, and
 * strict with store, amount and date. Image paths pass through the static receipts folder of
 * ExpenseImagePathHelper in both directions, so tests that look at them set it first. The edit
 * test fixes the time with a FakeClock.
 */
#include "models/expense_image_path_helper.h"
#include "models/expense.h"
#include "models/row_values.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {
// The smallest row these tests read successfully; cases add, replace or remove columns on a copy.
// The amount is an integer on purpose, for the case that expects a real.
Row baseRow() {
    return Row{{QStringLiteral("id"), qint64(7)},
               {QStringLiteral("store"), QStringLiteral("Mart")},
               {QStringLiteral("amount"), qint64(12000)},
               {QStringLiteral("date"), qint64(1741564800000)}};
}

// Keeps the static folder set for one test only; leaving it set would change how image paths
// resolve in tests that run later.
struct ReceiptsFolder {
    ReceiptsFolder() { ExpenseImagePathHelper::setReceiptsFolder(QStringLiteral("/app/receipts")); }
    ~ReceiptsFolder() { ExpenseImagePathHelper::setReceiptsFolder(std::nullopt); }
};
}  // namespace

TEST(ExpenseTest, FromMapReadsEachColumnWithItsFallback) {
    ReceiptsFolder folder;
    struct Case {
        const char* name;
        Row extra;
        std::function<void(const Expense&)> check;
    };
    // Each case adds columns to the base row and checks one field. A flag counts as set only when
    // it is 1, so 2 reads as false. A time must be parsable text, so a plain number gives none.
    // Broken items JSON yields an empty list instead of failing the whole row.
    const Case cases[] = {
        {"legacy category key", {{QStringLiteral("category"), QStringLiteral("food")}},
         [](const Expense& e) { EXPECT_EQ(e.categoryId, QStringLiteral("food")); }},
        {"no category at all", {}, [](const Expense& e) { EXPECT_EQ(e.categoryId, QStringLiteral("other")); }},
        {"flag 2 is not set", {{QStringLiteral("is_excluded_from_budget"), 2}},
         [](const Expense& e) { EXPECT_FALSE(e.isExcludedFromBudget); }},
        {"flag 1 is set", {{QStringLiteral("is_early_payoff"), 1}}, [](const Expense& e) { EXPECT_TRUE(e.isEarlyPayoff); }},
        {"unparsable time", {{QStringLiteral("created_at"), QStringLiteral("yesterday")}},
         [](const Expense& e) { EXPECT_FALSE(e.createdAt); }},
        {"numeric time", {{QStringLiteral("created_at"), qint64(5)}}, [](const Expense& e) { EXPECT_FALSE(e.createdAt); }},
        {"text time", {{QStringLiteral("updated_at"), QStringLiteral("2025-03-10T09:00:00.000")}},
         [](const Expense& e) { EXPECT_EQ(e.updatedAt->toIso8601(), QStringLiteral("2025-03-10T09:00:00.000")); }},
        {"unknown input source", {{QStringLiteral("input_source"), QStringLiteral("voice")}},
         [](const Expense& e) { EXPECT_FALSE(e.inputSource); }},
        {"scan input source", {{QStringLiteral("input_source"), QStringLiteral("scan")}},
         [](const Expense& e) { EXPECT_EQ(e.inputSource, ExpenseInputSource::scan); }},
        {"bare file name resolves", {{QStringLiteral("imagePath"), QStringLiteral("r1.jpg")}},
         [](const Expense& e) { EXPECT_EQ(e.imagePath, QStringLiteral("/app/receipts/r1.jpg")); }},
        {"broken items JSON", {{QStringLiteral("items"), QStringLiteral("[{\"name\":")}},
         [](const Expense& e) { EXPECT_TRUE(e.items.isEmpty()); }},
        {"integer amount becomes a real", {}, [](const Expense& e) { EXPECT_EQ(e.amount, 12000.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row row = baseRow();
        // Goes through set(), so an extra column can also override one of the base row.
        for (int i = 0; i < c.extra.size(); ++i) row.set(c.extra.columns()[i], c.extra.values()[i]);
        c.check(Expense::fromMap(row));
    }
}

TEST(ExpenseTest, MissingOrWronglyTypedRequiredValuesFail) {
    struct Case {
        const char* column;
        QVariant value;
    };
    // An invalid QVariant stands for a column that is absent. The date does not accept text or a
    // fractional number, although the amount may be an integer or a real.
    const Case cases[] = {{"store", QVariant()},
                          {"amount", QStringLiteral("twelve")},
                          {"amount", QVariant()},
                          {"date", QStringLiteral("2025-03-10")},
                          {"date", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Row row = baseRow();
        if (c.value.isValid()) row.set(QString::fromLatin1(c.column), c.value); else row.remove(QString::fromLatin1(c.column));
        // The two ways of reading must agree: where fromMap throws, tryFromMap returns a failure.
        EXPECT_THROW(Expense::fromMap(row), RecordFormatError);
        EXPECT_TRUE(Expense::tryFromMap(row).isFailure());
    }
}

TEST(ExpenseTest, ToMapWritesTheRowInColumnOrderAndRoundTrips) {
    // Needed for the way back: fromMap joins the stored file name to this folder.
    ReceiptsFolder folder;
    Expense expense;
    expense.store = QStringLiteral("Mart");
    expense.amount = 5;
    expense.date = 1741564800000;
    // A path from another machine: toMap stores only "r1.jpg", and reading gives
    // "/app/receipts/r1.jpg".
    expense.imagePath = QStringLiteral("C:\\Users\\kim\\receipts\\r1.jpg");
    expense.items = {PurchaseItem{QStringLiteral("Milk"), 2, 5.0, 10.0}};
    expense.inputSource = ExpenseInputSource::scan;
    expense.createdAt = Instant::parse(u"2025-03-10T09:00:00.000");

    const Row row = expense.toMap();
    // Compares the names and their order, so a new or moved column has to be changed here too.
    EXPECT_EQ(row.columns(),
              (QStringList{"id", "store", "amount", "categoryId", "date", "originalText", "imagePath", "items", "memo",
                           "is_fixed_expense", "fixed_expense_id", "is_installment", "installment_months",
                           "installment_current", "installment_group_id", "is_early_payoff", "is_excluded_from_budget",
                           "created_at", "updated_at", "input_source", "ai_suggested_category_id",
                           "payment_method_id"}));
    // An expense without an id still writes the column, as null, whereas cloud_id is left out
    // altogether until it has a value.
    EXPECT_TRUE(row.isNull(QStringLiteral("id")));
    EXPECT_EQ(row.value(QStringLiteral("imagePath")).toString(), QStringLiteral("r1.jpg"));
    // The quantity is written as an integer and the prices keep their decimal part, so 5.0 does
    // not shrink to 5.
    EXPECT_EQ(row.value(QStringLiteral("items")).toString(),
              QStringLiteral("[{\"name\":\"Milk\",\"quantity\":2,\"unitPrice\":5.0,\"totalPrice\":10.0}]"));
    EXPECT_EQ(row.value(QStringLiteral("amount")).typeId(), QMetaType::Double);
    EXPECT_EQ(row.value(QStringLiteral("input_source")).toString(), QStringLiteral("scan"));
    EXPECT_FALSE(row.contains(QStringLiteral("cloud_id")));

    Expense read = Expense::fromMap(row);
    EXPECT_EQ(read.imagePath, QStringLiteral("/app/receipts/r1.jpg"));
    // The image path is the one field here that changes on the round trip, so it is put back
    // before the whole objects are compared.
    read.imagePath = expense.imagePath;
    EXPECT_EQ(read, expense);

    expense.cloudId = QStringLiteral("c-1");
    EXPECT_EQ(expense.toMap().value(QStringLiteral("cloud_id")).toString(), QStringLiteral("c-1"));
    expense.items.clear();
    // An empty list is written as an empty JSON array, not as null.
    EXPECT_EQ(expense.toMap().value(QStringLiteral("items")).toString(), QStringLiteral("[]"));
}

TEST(ExpenseTest, EditedFromKeepsIdentityAndStampsNow) {
    // Must stay alive during the edit: editedFrom takes no time argument, yet its update stamp has
    // to match this clock's noon.
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    Expense stored;
    stored.id = 3;
    stored.cloudId = QStringLiteral("c-3");
    stored.createdAt = Instant::parse(u"2025-03-01T08:00:00.000");
    stored.memo = QStringLiteral("old");
    Expense::Edit edit;
    edit.store = QStringLiteral("New");
    edit.amount = 9;
    edit.categoryId = QStringLiteral("cafe");
    // An empty memo removes the stored one: "old" ends up as no value, not as an empty string.
    edit.memo = QStringLiteral("");
    const Expense edited = Expense::editedFrom(stored, edit);
    EXPECT_FALSE(edited.memo);
    EXPECT_EQ(edited.id, 3);
    EXPECT_EQ(edited.cloudId, QStringLiteral("c-3"));
    // The creation time comes from the stored expense and the update time from the clock, so an
    // edit never makes a record look newly created.
    EXPECT_EQ(edited.createdAt, stored.createdAt);
    EXPECT_EQ(edited.updatedAt->toIso8601(), QStringLiteral("2025-03-10T12:00:00.000"));
    EXPECT_EQ(edited.store, QStringLiteral("New"));

    Expense withMemo;
    // Each run of spaces and line breaks becomes a single space and the ends are trimmed, which
    // leaves "a b". Without a memo there is no inline text either.
    withMemo.memo = QStringLiteral("a \n\n  b ");
    EXPECT_EQ(withMemo.memoInline(), QStringLiteral("a b"));
    EXPECT_FALSE(Expense{}.memoInline());
}
