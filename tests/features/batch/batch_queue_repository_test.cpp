/*
 * Checks how queue items are laid down in the batch_receipt_queue table, and how the item type
 * copies, compares and prints itself. The repository tests write through the repository but read
 * the rows back with plain SQL, so the stored columns are checked without relying on the
 * repository's own reading. A fake clock makes the created_at stamp predictable. The item tests at
 * the end work on plain values and need no database.
 */
#include "features/batch/data/batch_queue_repository.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class BatchQueueRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { database = awaitTask(ExpenseDatabase::instance().database()); }

    // The smallest item the tests use: pending, with neither picture nor parsed data. The capture
    // time carries 250 milliseconds, so a column that kept whole seconds only would show up in the
    // comparison.
    static BatchImageItem item(const QString& id) {
        return BatchImageItem{.id = id, .capturedAt = QDateTime(QDate(2025, 3, 10), QTime(8, 30, 15, 250)),
                              .status = BatchImageStatus::pending, .sourceType = PaymentSourceType::gallery};
    }

    Row rowOf(const QString& id) {
        // A missing row comes back as an empty Row, so isEmpty() on the result means that no such
        // id is stored.
        return database->queryFirst("SELECT * FROM batch_receipt_queue WHERE id = ?", {id}).value_or(Row{});
    }
    qint64 rowCount() { return database->queryValue("SELECT COUNT(*) FROM batch_receipt_queue").toLongLong(); }

    // Must stay ahead of the members below, as the database is opened inside this environment.
    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    std::shared_ptr<Database> database;
    BatchQueueRepository repository{ExpenseDatabase::instance()};
};

TEST_F(BatchQueueRepositoryTest, RowsFollowTheColumnRulesWithAndWithoutParsedData) {
    auto parsed = std::make_shared<ParsedExpenseData>();
    parsed->store = "스타벅스";
    parsed->amount = 5600;
    parsed->category = "식비";
    parsed->date = "2025-03-10";
    parsed->purchaseItems = QList<PurchaseItem>{};

    // A copy of the data, not of the pointer, so the fields set from here on do not leak into the
    // "parsed" item.
    auto full = std::make_shared<ParsedExpenseData>(*parsed);
    full->time = "14:05";
    full->purchaseItems = QList<PurchaseItem>{{"Latte", 2, 2800.0, 5600.0}};
    full->isExcludedFromBudget = true;
    full->ledgerKind = "shared";
    full->categoryId = "cat-1";
    full->sharedLedgerId = "group-1";
    full->dateFromCapture = true;
    full->memo = "memo";
    full->paymentMethodId = "pm-1";

    // Three stages: no parsed data, parsed data with the optional fields left unset, and
    // everything set. Together they separate a column's default from its null and from its real
    // value.
    const QList<BatchImageItem> items{
        item("bare"),
        item("parsed").copyWith({.status = BatchImageStatus::completed, .parsedData = parsed}),
        item("full").copyWith({.imagePath = QStringLiteral("/r/a.jpg"), .parsedData = full, .isUserEdited = true,
                               .aiCategoryId = QStringLiteral("food"), .aiOriginalAmount = 5500.0}),
    };
    awaitTask(repository.insertAll(items));

    struct Case {
        const char* id;
        const char* column;
        QVariant expected;
    };
    // A default QVariant, which a null column is expected to equal.
    const QVariant null;
    // Absent values do not all look alike. A missing picture is stored as empty text, missing
    // links as "[]", the scope as "personal" and the capture-date flag as 0, while the remaining
    // parsed columns stay null. Exclusion from the budget has three states: null when nobody
    // decided, as in "bare" and "parsed", and 1 in "full".
    const Case cases[] = {
        {"bare", "image_path", QString("")},
        {"bare", "captured_at", items[0].capturedAt.toMSecsSinceEpoch()},
        {"bare", "status", QString("pending")},
        {"bare", "source_type", QString("gallery")},
        {"bare", "parsed_store", null},
        {"bare", "parsed_amount", null},
        {"bare", "parsed_date", null},
        {"bare", "parsed_time", null},
        {"bare", "parsed_category_id", null},
        {"bare", "parsed_category_ref_id", null},
        {"bare", "parsed_shared_group_id", null},
        {"bare", "parsed_is_excluded_from_budget", null},
        {"bare", "parsed_memo", null},
        {"bare", "parsed_payment_method_id", null},
        {"bare", "parsed_items", null},
        {"bare", "parsed_category_scope", QString("personal")},
        {"bare", "parsed_date_from_captured_at_fallback", 0},
        {"bare", "linked_sources", QString("[]")},
        {"bare", "is_user_edited", 0},
        {"bare", "created_at", clock.nowMillisecondsSinceEpoch()},
        {"parsed", "parsed_store", QString("스타벅스")},
        {"parsed", "parsed_amount", 5600.0},
        {"parsed", "parsed_category_id", QString("식비")},
        {"parsed", "parsed_time", null},
        {"parsed", "parsed_items", null},  // an empty list is not "[]"
        {"parsed", "parsed_is_excluded_from_budget", null},
        {"parsed", "status", QString("completed")},
        {"full", "image_path", QString("/r/a.jpg")},
        {"full", "parsed_time", QString("14:05")},
        {"full", "parsed_items",
         QString(R"([{"name":"Latte","quantity":2,"unitPrice":2800.0,"totalPrice":5600.0}])")},
        {"full", "parsed_is_excluded_from_budget", 1},
        {"full", "parsed_category_scope", QString("shared")},
        {"full", "parsed_category_ref_id", QString("cat-1")},
        {"full", "parsed_shared_group_id", QString("group-1")},
        {"full", "parsed_date_from_captured_at_fallback", 1},
        {"full", "parsed_memo", QString("memo")},
        {"full", "parsed_payment_method_id", QString("pm-1")},
        {"full", "is_user_edited", 1},
        {"full", "ai_category_id", QString("food")},
        {"full", "ai_original_amount", 5500.0},
        {"full", "notification_package_name", null},
    };
    for (const Case& c : cases) {
        const Row row = rowOf(c.id);
        // The id and column are added to the message because a bare mismatch would not tell which
        // of the cases failed.
        EXPECT_EQ(row.value(c.column), c.expected) << c.id << "." << c.column;
    }
}

TEST_F(BatchQueueRepositoryTest, LinkedSourcesAreStoredAsJsonObjectsWithTheirSevenKeys) {
    // The two times lie 60,000 milliseconds apart, so writing one in place of the other would be
    // noticed.
    const LinkedSource source{PaymentSourceType::autoNotification, std::nullopt, QStringLiteral("승인 5,600원"),
                              QStringLiteral("KB Pay"), std::nullopt,
                              QDateTime::fromMSecsSinceEpoch(1741500000000), QDateTime::fromMSecsSinceEpoch(1741500060000)};
    awaitTask(repository.insertAll({item("merged").copyWith({.linkedSources = QList<LinkedSource>{source}})}));
    // Compared as whole text, so the order of the keys counts too, and absent values must be
    // written as null rather than left out. Times are milliseconds since the epoch.
    EXPECT_EQ(rowOf("merged").value("linked_sources").toString(),
              QString(R"([{"sourceType":"autoNotification","imagePath":null,"ocrText":"승인 5,600원","appName":"KB Pay",)"
                      R"("packageName":null,"capturedAt":1741500000000,"addedAt":1741500060000}])"));
}

TEST_F(BatchQueueRepositoryTest, AnInsertBatchWithAnExistingIdStoresNothing) {
    awaitTask(repository.insertAll({item("a")}));
    // "b" stands before the duplicate and would go in without complaint, so its absence afterwards
    // shows that the batch is undone as a whole and does not merely stop at "a".
    EXPECT_ANY_THROW(awaitTask(repository.insertAll({item("b"), item("a"), item("c")})));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(rowOf("b").isEmpty());
}

TEST_F(BatchQueueRepositoryTest, UpdateRewritesTheWholeRowAndRestampsCreatedAt) {
    awaitTask(repository.insertAll({item("a").copyWith({.ocrText = QStringLiteral("text")})}));
    clock.advance(5000);
    // Built anew instead of from the stored row, so it carries no text; that is what lets the
    // check below see the text disappear.
    awaitTask(repository.update(item("a").copyWith({.status = BatchImageStatus::failed})));
    clock.advance(7000);
    const BatchImageItem second = item("a").copyWith({.status = BatchImageStatus::completed});
    awaitTask(repository.update(second));

    EXPECT_EQ(rowCount(), 1);
    const Row row = rowOf("a");
    // The clock has moved by 5,000 and then 7,000, so the stamp is 12,000 milliseconds past the
    // insert: created_at holds the time of the last write, not of the first.
    EXPECT_EQ(row.value("created_at").toLongLong(), clock.nowMillisecondsSinceEpoch());
    EXPECT_EQ(row.value("status").toString(), "completed");
    EXPECT_TRUE(row.isNull("ocr_text"));  // the whole row is written, so a cleared text is cleared

    awaitTask(repository.update(item("missing")));  // no row: nothing changes, no error
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(BatchQueueRepositoryTest, DeletesRemoveOnlyTheirRowsAndAnEmptyListOpensNoBatch) {
    awaitTask(repository.insertAll({item("a"), item("b"), item("c"), item("d")}));
    awaitTask(repository.deleteItem("a"));
    // An id without a row is passed over and does not stop the others from going: of four rows,
    // one went above and two go here, which leaves "d".
    awaitTask(repository.deleteAll({"b", "c", "unknown"}));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_FALSE(rowOf("d").isEmpty());

    // A held write lock would fail any batch; an empty list never asks for one.
    database->exec("BEGIN IMMEDIATE");
    EXPECT_NO_THROW(awaitTask(repository.deleteAll({})));
    // Ends the transaction opened by hand, so the lock does not outlast the check.
    database->exec("ROLLBACK");
}

// copyWith tells three cases apart: a field not named keeps its value, a field named with nullopt
// is cleared, and a field named with a value is replaced. Changing the status alone therefore
// keeps an old error message, and whoever restarts an item has to clear that message explicitly.
TEST(BatchImageItemTest, CopyKeepsClearsOrReplacesEachField) {
    const BatchImageItem failed{.id = "a", .imagePath = "/r/a.jpg", .capturedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                                .status = BatchImageStatus::failed, .errorMessage = "AI_NON_PAYMENT"};
    const BatchImageItem statusOnly = failed.copyWith({.status = BatchImageStatus::pending});
    EXPECT_EQ(statusOnly.errorMessage, failed.errorMessage);
    EXPECT_EQ(statusOnly.imagePath, failed.imagePath);
    const BatchImageItem cleared = failed.copyWith({.imagePath = std::nullopt, .errorMessage = std::nullopt});
    EXPECT_EQ(cleared.errorMessage, std::nullopt);
    EXPECT_EQ(cleared.imagePath, std::nullopt);
    EXPECT_EQ(cleared.status, BatchImageStatus::failed);
    // An empty set of changes yields an equal item, with no field reset to its default.
    EXPECT_EQ(failed.copyWith({}), failed);
}

// Two items are equal only when they point to the same parsed data, even if the contents match.
// Data changed in place would thus go unnoticed by a comparison; a new object is what marks a
// change.
TEST(BatchImageItemTest, ParsedDataComparesByIdentity) {
    auto data = std::make_shared<ParsedExpenseData>();
    auto lookalike = std::make_shared<ParsedExpenseData>(*data);
    const BatchImageItem a{.id = "a", .parsedData = data};
    EXPECT_EQ(a, a.copyWith({.parsedData = data}));
    // Equal items must also hash alike, or hashed containers would lose them.
    EXPECT_EQ(qHash(a), qHash(a.copyWith({.parsedData = data})));
    EXPECT_NE(a, a.copyWith({.parsedData = lookalike}));
    EXPECT_EQ(a.copyWith({.parsedData = nullptr}).parsedData, nullptr);
}

TEST(BatchImageItemTest, TextFormListsEveryFieldInOrder) {
    // Only the beginning, one middle stretch and the end are compared, because the text of the
    // unset capture time is left open. An unset status prints as pending, and absent values print
    // as null.
    const QString text = BatchImageItem{.id = "a", .aiOriginalStore = "GS25"}.toString();
    EXPECT_TRUE(text.startsWith("BatchImageItem(id: a, imagePath: null, capturedAt: ")) << text.toStdString();
    EXPECT_TRUE(text.contains(", status: BatchImageStatus.pending, parsedData: null, ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(", aiOriginalStore: GS25)")) << text.toStdString();
}

}  // namespace
}  // namespace quillet::test
