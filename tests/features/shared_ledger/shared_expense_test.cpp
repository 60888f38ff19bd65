/*
 * Checks how a shared expense converts between its in-memory form, a local database row and the
 * JSON exchanged with the backend. Cases that read remote JSON start from one small valid row and
 * alter it; the others start from a fully filled expense. Local rows are read by two routes, a Row
 * and a Statement, which must agree on the values and on which rows they refuse. The tests share
 * no state, and those that use the database or the receipts folder create their own environment
 * first.
 */
#include "features/shared_ledger/domain/shared_expense.h"

#include "base/json.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "data/expense_database.h"
#include "models/expense_image_path_helper.h"
#include "models/row_values.h"
#include "support/database_test_env.h"
#include "support/qt_printers.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Builds a remote row that fromRemoteMap accepts, then lays the overrides over it. A null override
// stays in the row as null, which keeps a null column distinct from a missing one.
Json remoteRowOf(Json overrides = Json::object()) {
    Json row{{"cloud_id", "e-1"},   {"group_id", "g-1"}, {"shared_category_id", "c-food"}, {"created_by_user_id", "u-1"},
             {"store", "Mart"},     {"amount", 1200},    {"date", 1'741'500'000'000LL},     {"items", "[]"},
             {"deleted_at", nullptr}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        // JSON has no value that means a missing key, so a marker text asks for removal: giving it
        // for store yields a row with no store key at all.
        if (it.value().is_string() && it.value() == "<absent>") row.erase(it.key());
        else row[it.key()] = it.value();
    }
    return row;
}

// Every field set, flags on, times local.
SharedExpense fullExpense(const QString& receipts) {
    SharedExpense expense;
    expense.id = 7;
    expense.cloudId = QStringLiteral("e-7");
    expense.groupId = QStringLiteral("g-1");
    expense.sharedCategoryId = QStringLiteral("c-food");
    expense.createdByUserId = QStringLiteral("u-1");
    expense.store = QStringLiteral("Mart");
    expense.amount = 1234.5;
    expense.date = 1'741'500'000'000LL;
    expense.originalText = QStringLiteral("receipt text");
    // Lies directly in the given folder, because the local row is expected to keep only the file
    // name r.jpg and the reader to restore the full path.
    expense.imagePath = receipts + QStringLiteral("/r.jpg");
    expense.items = QList<PurchaseItem>{PurchaseItem{QStringLiteral("Milk"), 2, 1000, 2000}};
    expense.memo = QStringLiteral("memo");
    expense.isFixedExpense = true;
    expense.fixedExpenseId = QStringLiteral("f-1");
    expense.isInstallment = true;
    expense.installmentMonths = 3;
    expense.installmentCurrent = 2;
    expense.installmentGroupId = QStringLiteral("i-1");
    expense.isEarlyPayoff = true;
    expense.isExcludedFromBudget = true;
    expense.createdAt = Instant::parse(u"2025-03-09T10:00:00.000");
    expense.updatedAt = Instant::parse(u"2025-03-09T11:00:00.123456");
    expense.deletedAt = Instant::parse(u"2025-03-10T08:00:00.000");
    expense.inputSource = ExpenseInputSource::scan;
    expense.aiSuggestedCategoryId = QStringLiteral("c-ai");
    expense.paymentMethodId = QStringLiteral("p-1");
    expense.imageUploadedAt = Instant::parse(u"2025-03-09T12:00:00.000");
    expense.imagePurgedAt = Instant::parse(u"2025-03-09T13:00:00.000");
    return expense;
}

// Only true and the integer 1 set a flag, so 2 and the text "1" both read as false. Each value
// goes through the helper alone and then through a whole remote row.
TEST(SharedExpenseRecord, FlagsReadBooleansAndTheIntegerOneOnly) {
    struct Case {
        Json value;
        bool expected;
    };
    const Case cases[] = {{true, true}, {1, true}, {2, false}, {0, false}, {"1", false}, {nullptr, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(SharedExpense::_intFlag(c.value), c.expected);
        EXPECT_EQ(SharedExpense::fromRemoteMap(remoteRowOf({{"is_installment", c.value}})).isInstallment, c.expected);
    }
}

// Matching is case sensitive, and an unknown name gives nullopt instead of an exception, so a row
// with a wrong-case source can still be read.
TEST(SharedExpenseRecord, InputSourceIsReadByItsExactName) {
    EXPECT_EQ(SharedExpense::_parseInputSource(QStringLiteral("scan")), ExpenseInputSource::scan);
    EXPECT_EQ(SharedExpense::_parseInputSource(QStringLiteral("manual")), ExpenseInputSource::manual);
    EXPECT_EQ(SharedExpense::_parseInputSource(QStringLiteral("Scan")), std::nullopt);
    EXPECT_EQ(SharedExpense::_parseInputSource(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(SharedExpense::_parseInputSource(std::nullopt), std::nullopt);
    EXPECT_EQ(SharedExpense::fromRemoteMap(remoteRowOf({{"input_source", "Scan"}})).inputSource, std::nullopt);
}

TEST(SharedExpenseRecord, LocalRoundTripKeepsEveryFieldWithIntegerFlags) {
    test::DatabaseTestEnv env;
    const QString receipts = *ExpenseImagePathHelper::receiptsFolder();
    const SharedExpense expense = fullExpense(receipts);
    const Row row = expense.toLocalMap();
    EXPECT_EQ(row.columns().first(), QStringLiteral("id"));
    EXPECT_EQ(row.value(QStringLiteral("imagePath")), QVariant(QStringLiteral("r.jpg")));
    // Nothing in fullExpense sets these two columns; toLocalMap supplies them itself.
    EXPECT_EQ(row.value(QStringLiteral("is_dirty")), QVariant(0));
    EXPECT_EQ(row.value(QStringLiteral("source_device")), QVariant(QStringLiteral("desktop")));
    for (const char* flag : {"is_fixed_expense", "is_installment", "is_early_payoff", "is_excluded_from_budget"}) {
        // The type is checked as well as the number, since a stored bool would also convert to 1.
        EXPECT_EQ(row.value(QString::fromLatin1(flag)).typeId(), QMetaType::Int) << flag;
        EXPECT_EQ(row.value(QString::fromLatin1(flag)).toInt(), 1) << flag;
    }
    // A local time is stored without a zone.
    EXPECT_EQ(row.value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-03-09T10:00:00.000"));
    EXPECT_EQ(SharedExpense::fromLocalMap(row), expense);

    SharedExpense plain = expense;
    // Without an id the column must be left out of the row, whereas cleared flags must still be
    // written, as 0.
    plain.id.reset();
    plain.isFixedExpense = plain.isInstallment = plain.isEarlyPayoff = plain.isExcludedFromBudget = false;
    const Row plainRow = plain.toLocalMap();
    EXPECT_FALSE(plainRow.contains(QStringLiteral("id")));
    EXPECT_EQ(plainRow.value(QStringLiteral("is_installment")), QVariant(0));
    EXPECT_EQ(SharedExpense::fromLocalMap(plainRow), plain);
}

// The typed statement reader against the Row reader over stored values of
// every odd type SQLite lets a mirror file hold.
TEST(SharedExpenseRecord, ReadingAStatementByTypeGivesWhatTheStoredRowGives) {
    test::DatabaseTestEnv env;
    Database& db = *test::awaitTask(ExpenseDatabase::instance().database());
    const SharedExpense full = fullExpense(*ExpenseImagePathHelper::receiptsFolder());
    // A case gives only the change to the stored row. The expectation is whatever the Row reader
    // does with it, be it a record or a refusal.
    const struct {
        const char* name;
        const char* set;  // an UPDATE's SET list over the stored full expense
    } cases[] = {
        {"as stored", "store = store"},
        {"nothing optional", "memo = NULL, originalText = NULL, imagePath = NULL, items = NULL, installment_months = NULL, "
                             "created_at = NULL, updated_at = NULL, cloud_id = NULL, input_source = NULL"},
        {"flags as reals and texts", "is_installment = 1.0, is_fixed_expense = '1', is_early_payoff = 1.9, is_excluded_from_budget = 2"},
        {"optionals of other types", "memo = 5, installment_months = '3', installment_current = 2.0, created_at = 17, "
                                     "updated_at = '', cloud_id = x'00'"},
        {"a whole amount", "amount = 1200"},
        {"an empty store", "store = ''"},
        {"a text amount", "amount = '12'"},
        {"a real date", "date = 1.5"},
        {"a number as store", "store = 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one untouched copy, so earlier changes cannot leak in and the
        // SELECT yields exactly one row.
        db.exec(QStringLiteral("DELETE FROM shared_expenses"));
        db.insert(QStringLiteral("shared_expenses"), full.toLocalMap());
        db.exec(QStringLiteral("UPDATE shared_expenses SET ") + QString::fromLatin1(c.set));
        const QString select = QStringLiteral("SELECT * FROM shared_expenses");
        std::optional<SharedExpense> byRow;
        // A RecordFormatError leaves byRow empty, which marks the case as one the typed reader
        // must refuse too. Other exceptions escape and fail the test.
        try {
            byRow = SharedExpense::fromLocalMap(db.query(select).first());
        } catch (const RecordFormatError&) {
        }
        Statement statement = db.prepare(select);
        if (!byRow) {
            EXPECT_THROW(SharedExpense::readLocalRows(statement), RecordFormatError);
            continue;
        }
        const QList<SharedExpense> byType = SharedExpense::readLocalRows(statement);
        ASSERT_EQ(byType.size(), 1);
        EXPECT_EQ(byType.first(), *byRow);
    }
}

TEST(SharedExpenseRecord, RemoteMapSendsUtcTimesAndLeavesOutAbsentStamps) {
    SharedExpense expense = fullExpense(QStringLiteral("/nowhere/receipts"));
    // An absent memo must be sent as an explicit null, while an absent time such as created_at is
    // left out altogether.
    expense.memo.reset();
    const Json withUser = expense.toRemoteMap(QStringLiteral("u-9"));
    EXPECT_EQ(withUser["updated_by_user_id"], "u-9");
    EXPECT_FALSE(withUser.contains("id"));
    EXPECT_FALSE(withUser.contains("is_dirty"));
    EXPECT_FALSE(withUser.contains("image_uploaded_at"));
    EXPECT_TRUE(withUser["memo"].is_null());
    EXPECT_EQ(withUser["is_installment"], 1);
    EXPECT_EQ(withUser["source_device"], "desktop");
    // The text must end in Z and still parse to the same instant: conversion to UTC changes the
    // notation, not the moment.
    const QString created = jsonString(withUser["created_at"]);
    EXPECT_TRUE(created.endsWith(QLatin1Char('Z'))) << created.toStdString();
    EXPECT_EQ(Instant::parse(created), expense.createdAt);
    EXPECT_EQ(withUser.begin().key(), "cloud_id");
    EXPECT_EQ((--withUser.end()).key(), "updated_by_user_id");

    // Only createdAt is cleared, so updated_at and deleted_at, which are still set, must remain.
    // Without a user, the key for the updating user is left out rather than sent as null.
    expense.createdAt.reset();
    const Json anonymous = expense.toRemoteMap(std::nullopt);
    EXPECT_FALSE(anonymous.contains("updated_by_user_id"));
    EXPECT_FALSE(anonymous.contains("created_at"));
    EXPECT_TRUE(anonymous.contains("updated_at"));
    EXPECT_TRUE(anonymous.contains("deleted_at"));
}

TEST(SharedExpenseRecord, ReadersToleratePoorOptionalsAndRefuseMissingRequiredColumns) {
    // Malformed optional values read as nullopt without refusing the row: an empty time, a number
    // as a time, and items text that is no list. The integer amount 1200 reads as 1200.0.
    const SharedExpense read = SharedExpense::fromRemoteMap(remoteRowOf({{"created_at", ""}, {"updated_at", 5}, {"items", "oops"}}));
    EXPECT_EQ(read.createdAt, std::nullopt);
    EXPECT_EQ(read.updatedAt, std::nullopt);
    EXPECT_EQ(read.items, std::nullopt);
    EXPECT_EQ(read.id, std::nullopt);
    EXPECT_EQ(read.amount, 1200.0);

    // One required column is removed at a time from an otherwise valid row, so the refusal can
    // only come from that column.
    for (const char* column : {"store", "group_id", "shared_category_id", "created_by_user_id", "amount", "date"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(SharedExpense::fromRemoteMap(remoteRowOf({{column, "<absent>"}})), RecordFormatError);
    }
    // Being present is not enough: a fractional date and a numeric store are refused as well.
    EXPECT_THROW(SharedExpense::fromRemoteMap(remoteRowOf({{"date", 1.5}})), RecordFormatError);
    EXPECT_THROW(SharedExpense::fromRemoteMap(remoteRowOf({{"store", 5}})), RecordFormatError);
}

TEST(SharedExpenseRecord, CopyAndImageDisplay) {
    const SharedExpense expense = fullExpense(QStringLiteral("/nowhere/receipts"));
    SharedExpense::Changes changes;
    changes.cloudId = QStringLiteral("e-new");
    // Clearing the path must also clear the upload and purge times, although the changes name
    // neither.
    changes.clearImagePath = true;
    const SharedExpense copy = expense.copyWith(changes);
    EXPECT_EQ(copy.cloudId, QStringLiteral("e-new"));
    EXPECT_EQ(copy.imagePath, std::nullopt);
    EXPECT_EQ(copy.imageUploadedAt, std::nullopt);
    EXPECT_EQ(copy.imagePurgedAt, std::nullopt);
    EXPECT_EQ(copy.store, expense.store);
    EXPECT_EQ(expense.copyWith({}), expense);

    // The display form keeps the cloud id, the purge time and the shared category, now as
    // categoryId. It drops the local id, the four flags and the installment group even though the
    // source has them set.
    const Expense display = expense.toImageDisplayExpense();
    EXPECT_EQ(display.id, std::nullopt);
    EXPECT_FALSE(display.isFixedExpense || display.isExcludedFromBudget || display.isInstallment || display.isEarlyPayoff);
    EXPECT_EQ(display.categoryId, QStringLiteral("c-food"));
    EXPECT_EQ(display.cloudId, QStringLiteral("e-7"));
    EXPECT_EQ(display.imagePurgedAt, expense.imagePurgedAt);
    EXPECT_EQ(display.installmentGroupId, std::nullopt);
}

}  // namespace
}  // namespace quillet
