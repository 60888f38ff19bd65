/*
 * Checks how notification settings travel between the one-row table notification_settings and the
 * NotificationSettings record. The fixture runs the data source on a test database and changes
 * single columns with raw SQL, so that a test can read back values the record itself would not
 * write. The remaining tests need no database: they look at the record's map, its text form and
 * the copy rules of the record and the UI state.
 */
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/notification/data/notification_settings_data_source_impl.h"
#include "features/notification/domain/notification_settings_ui_state.h"
#include "models/row_values.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

class NotificationSettingsStoreTest : public ::testing::Test {
protected:
    // The members are built before this body runs, and the database is awaited here because db()
    // dereferences openDatabase() without a check.
    NotificationSettingsStoreTest() { awaitTask(ExpenseDatabase::instance().database()); }
    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // A placeholder can stand only for a value, so the column name is put into the SQL as text
    // after passing requireIdentifier, while the value is bound.
    void setColumn(const QString& column, const QVariant& value) {
        Database::requireIdentifier(column);
        db().execute(QStringLiteral("UPDATE notification_settings SET %1 = ? WHERE id = 1").arg(column), {value});
    }
    // NOT NULL columns: a NULL needs a table that allows it, as an older or
    // foreign file may have.
    void allowNulls() {
        // CREATE TABLE AS SELECT copies the column names and the rows but not the constraints, so
        // the row with id 1 is still there for setColumn and now accepts NULL.
        db().exec(QStringLiteral("CREATE TABLE relaxed AS SELECT * FROM notification_settings; "
                                 "DROP TABLE notification_settings; ALTER TABLE relaxed RENAME TO notification_settings;"));
    }

    // Declared before the store, so it is built first and destroyed last.
    test::DatabaseTestEnv env;
    NotificationSettingsDataSourceImpl store{ExpenseDatabase::instance()};
};

// The two reading rules: switches are on only for 1, carried flags off only for 0.
TEST_F(NotificationSettingsStoreTest, ReadsEachColumnByItsRule) {
    allowNulls();
    struct Case {
        const char* column;
        QVariant stored;
        bool NotificationSettings::*member;
        bool expected;
    };
    // The value 2 tells the two rules apart: master_enabled = 2 reads as false because it is not
    // 1, show_scan_fab = 2 reads as true because it is not 0. NULL follows the same split.
    const Case cases[] = {
        {"master_enabled", QVariant(), &NotificationSettings::masterEnabled, false},
        {"master_enabled", 2, &NotificationSettings::masterEnabled, false},
        {"master_enabled", 1, &NotificationSettings::masterEnabled, true},
        {"weekly_reminder_enabled", QVariant(), &NotificationSettings::weeklyReminderEnabled, false},
        {"has_seen_auto_expense_intro", QVariant(), &NotificationSettings::hasSeenAutoExpenseIntro, false},
        {"has_seen_auto_expense_intro", 1, &NotificationSettings::hasSeenAutoExpenseIntro, true},
        {"gifticon_expiry_enabled", QVariant(), &NotificationSettings::gifticonExpiryEnabled, true},
        {"gifticon_expiry_enabled", 0, &NotificationSettings::gifticonExpiryEnabled, false},
        {"show_scan_fab", 2, &NotificationSettings::showScanFab, true},
        {"payment_method_alert_enabled", QVariant(), &NotificationSettings::paymentMethodAlertEnabled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.stored.toString().toStdString());
        // Puts the whole row back to the defaults, so that only the column under test differs in
        // each case.
        awaitTask(store.updateSettings(NotificationSettings{}));
        setColumn(QString::fromLatin1(c.column), c.stored);
        EXPECT_EQ(awaitTask(store.getSettings()).*c.member, c.expected);
    }
    // A NULL time takes its default.
    setColumn(QStringLiteral("challenge_reminder_hour"), QVariant());
    EXPECT_EQ(awaitTask(store.getSettings()).challengeReminderHour, 20);
}

// Only a missing value falls back to a rule or default; text or a fraction such as 1.5 makes the
// whole read throw.
TEST_F(NotificationSettingsStoreTest, AValueThatIsNoWholeNumberFails) {
    for (const QVariant& stored : {QVariant(QStringLiteral("yes")), QVariant(1.5)}) {
        setColumn(QStringLiteral("show_scan_fab"), stored);
        EXPECT_THROW(awaitTask(store.getSettings()), RecordFormatError) << stored.toString().toStdString();
    }
}

TEST_F(NotificationSettingsStoreTest, AnEmptyTableGetsTheDefaultRowAndAMissingRowIsNotUpdated) {
    db().execute(QStringLiteral("DELETE FROM notification_settings"));
    NotificationSettings changed;
    changed.weeklyReminderEnabled = false;
    // updateSettings returns the number of rows it changed: 0 here, and the count below proves
    // that it does not insert one.
    EXPECT_EQ(awaitTask(store.updateSettings(changed)), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM notification_settings")).toInt(), 0);

    // The read is what creates row 1, so it has to come before the second update, which then
    // changes 1 row.
    EXPECT_EQ(awaitTask(store.getSettings()), NotificationSettings{});
    const std::optional<Row> row = db().queryFirst(QStringLiteral("SELECT * FROM notification_settings WHERE id = 1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("challenge_reminder_hour")).toInt(), 20);  // the record's, not the column's 18

    EXPECT_EQ(awaitTask(store.updateSettings(changed)), 1);
    EXPECT_EQ(awaitTask(store.getSettings()), changed);
}

TEST(NotificationSettingsRecordTest, WritesTheWholeRowAndItsTextForm) {
    const Row row = NotificationSettings{}.toMap();
    ASSERT_EQ(row.size(), 18);
    EXPECT_EQ(row.columns().front(), QStringLiteral("id"));
    EXPECT_EQ(row.value(QStringLiteral("id")).toInt(), 1);
    EXPECT_EQ(NotificationSettings::fromMap(row), NotificationSettings{});
    EXPECT_EQ(NotificationSettings{}.toString(),
              QStringLiteral("NotificationSettings(master: true, budget: true, challenge: true, weekly: true, monthly: true, "
                             "showChallenge: true, showScanFab: true, showPaymentImportFab: true, "
                             "hasSeenAutoExpenseIntro: false, gifticonExpiry: true, paymentMethodAlert: true)"));

    NotificationSettings stored;
    stored.hasSeenAutoExpenseIntro = true;
    stored.challengeReminderHour = 21;
    // Fields not named in the braces keep the stored values, not the defaults: the hour stays 21
    // although a fresh record has 20.
    const NotificationSettings copy = stored.copyWith({.weeklyReminderEnabled = false});
    EXPECT_FALSE(copy.weeklyReminderEnabled);
    EXPECT_TRUE(copy.hasSeenAutoExpenseIntro);
    EXPECT_EQ(copy.challengeReminderHour, 21);
}

TEST(NotificationSettingsUiStateTest, AChangeWithoutAMessageClearsTheLastOne) {
    const NotificationSettingsUiState withMessage = NotificationSettingsUiState{}.copyWith(std::nullopt, false, QStringLiteral("x"));
    EXPECT_EQ(withMessage.errorMessage, QStringLiteral("x"));
    EXPECT_FALSE(withMessage.isLoading);
    // Called without arguments, copyWith keeps isLoading at false but drops "x", so a message that
    // should stay must be passed again.
    const NotificationSettingsUiState next = withMessage.copyWith();
    EXPECT_FALSE(next.errorMessage);
    EXPECT_FALSE(next.isLoading);
}

}  // namespace
}  // namespace quillet
