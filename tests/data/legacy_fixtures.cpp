/*
 * Writes a SQLite file by hand in the shape of schema versions 1 to 4, as input for the migration.
 * The tables come first, then the sample rows, and the version number last. The version alters the
 * shape in two ways: column fragments spliced into the CREATE TABLE text add columns from versions
 * 2 and 3 on, and a separate block adds two tables from version 4 on. The other tables and rows
 * are the same for each version.
 */
#include "legacy_fixtures.h"

#include "core/database/database.h"

namespace quillet::test {

// The path must not already hold these tables: the CREATE statements have no IF NOT EXISTS, so a
// second call on the same file fails. Categories are inserted before the expenses that refer to
// them, which keeps the foreign key satisfied at each step. Their INSERTs list no columns, so the
// six values must stay in the order of the table definition. The three expenses cover a Windows
// path, an absolute Unix path and a relative one.
void writeLegacyFile(const QString& path, int version) {
    auto db = Database::open(path);
    // These tables do not depend on the version. The default times stand in parentheses because
    // SQLite requires them around an expression used as a default.
    db->exec(QStringLiteral(
        "CREATE TABLE categories (id TEXT PRIMARY KEY, name TEXT NOT NULL, emoji TEXT NOT NULL, "
        "sortOrder INTEGER NOT NULL, isDefault INTEGER NOT NULL DEFAULT 0, budget_amount INTEGER);"
        "CREATE TABLE budgets (id INTEGER PRIMARY KEY AUTOINCREMENT, monthly_budget INTEGER, "
        "income INTEGER NOT NULL DEFAULT 0, fixed_expenses INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), updated_at TEXT NOT NULL DEFAULT (datetime('now')));"
        "CREATE TABLE user_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, current_streak INTEGER NOT NULL DEFAULT 0, "
        "best_streak INTEGER NOT NULL DEFAULT 0, last_no_spend_date INTEGER, "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now')), previous_best_streak INTEGER NOT NULL DEFAULT 0, "
        "last_celebration_shown_at INTEGER, consecutive_over_budget_days INTEGER NOT NULL DEFAULT 0, "
        "last_ended_streak INTEGER NOT NULL DEFAULT 0, streak_ended_notified INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE no_spend_days (id INTEGER PRIMARY KEY AUTOINCREMENT, date INTEGER NOT NULL UNIQUE, "
        "daily_budget_saved INTEGER NOT NULL, created_at TEXT NOT NULL DEFAULT (datetime('now')));"
        "CREATE TABLE streak_history (id INTEGER PRIMARY KEY AUTOINCREMENT, start_date INTEGER NOT NULL, "
        "end_date INTEGER NOT NULL, length INTEGER NOT NULL, created_at TEXT NOT NULL DEFAULT (datetime('now')));"
        "CREATE TABLE monthly_budget_history (id INTEGER PRIMARY KEY AUTOINCREMENT, year INTEGER NOT NULL, "
        "month INTEGER NOT NULL, budget INTEGER NOT NULL DEFAULT 0, spent INTEGER NOT NULL DEFAULT 0, "
        "saved INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'unknown', "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), UNIQUE (year, month));"));
    // Each fragment ends in a comma and a space so that it fits between two column definitions,
    // and an empty one leaves the SQL valid. Version 1 adds neither column, version 2 only this
    // one, versions 3 and 4 both.
    const QString earlyPayoff = version >= 2 ? QStringLiteral("is_early_payoff INTEGER NOT NULL DEFAULT 0, ") : QString();
    // Used for expenses and for fixed_expenses, so both tables gain the column at the same
    // version.
    const QString excluded =
        version >= 3 ? QStringLiteral("is_excluded_from_budget INTEGER NOT NULL DEFAULT 0, ") : QString();
    // The foreign key has no ON DELETE action, so with enforcement on, a category that still has
    // expenses cannot be deleted. A migration that replaces categories has to respect that.
    db->exec(QStringLiteral(
                 "CREATE TABLE expenses (id INTEGER PRIMARY KEY AUTOINCREMENT, store TEXT NOT NULL, "
                 "amount REAL NOT NULL, categoryId TEXT NOT NULL, date INTEGER NOT NULL, originalText TEXT, "
                 "imagePath TEXT, items TEXT, memo TEXT, is_refunded INTEGER NOT NULL DEFAULT 0, "
                 "is_fixed_expense INTEGER NOT NULL DEFAULT 0, fixed_expense_id TEXT, "
                 "is_installment INTEGER NOT NULL DEFAULT 0, installment_months INTEGER, installment_current INTEGER, "
                 "installment_group_id TEXT, ") +
             earlyPayoff + excluded +
             QStringLiteral("created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                            "updated_at TEXT NOT NULL DEFAULT (datetime('now')), "
                            "FOREIGN KEY (categoryId) REFERENCES categories (id));"
                            "CREATE INDEX idx_installment_group ON expenses (installment_group_id);"));
    // Unlike in expenses, created_at is an INTEGER without a default, so the 'f1' row below has to
    // supply it. Deleting a category here clears category_id instead of being refused.
    db->exec(QStringLiteral("CREATE TABLE fixed_expenses (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                            "amount INTEGER NOT NULL, payment_day INTEGER NOT NULL, category_id TEXT, "
                            "is_active INTEGER NOT NULL DEFAULT 1, last_registered_month INTEGER, skipped_months TEXT, ") +
             excluded +
             QStringLiteral("created_at INTEGER NOT NULL, "
                            "FOREIGN KEY (category_id) REFERENCES categories (id) ON DELETE SET NULL)"));
    // One row goes into each of these tables, so a migration from version 4 meets them with data
    // in them. The gifticon names only the columns without a default that must not be NULL,
    // besides its id; its status therefore becomes 'active'.
    if (version >= 4) {
        db->exec(QStringLiteral(
            "CREATE TABLE gifticons (id TEXT PRIMARY KEY, image_path TEXT NOT NULL, brand TEXT, product_name TEXT, "
            "expiry_date TEXT NOT NULL, memo TEXT, status TEXT NOT NULL DEFAULT 'active', used_at TEXT, "
            "ai_recognized INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now')), "
            "updated_at TEXT NOT NULL DEFAULT (datetime('now')));"
            "CREATE TABLE budget_history (id INTEGER PRIMARY KEY AUTOINCREMENT, budget INTEGER NOT NULL, "
            "created_at TEXT NOT NULL DEFAULT (datetime('now')));"
            "INSERT INTO gifticons (id, image_path, expiry_date) VALUES ('g1', 'g1.jpg', '2026-01-01');"
            "INSERT INTO budget_history (budget) VALUES (500000);"));
    }

    // "🍴" and "☕" are legacy emoji; "🍽" without its variation selector is not one.
    db->exec(QStringLiteral(
        "INSERT INTO categories VALUES ('food', '식비', '\U0001F374', 0, 0, 100000);"
        "INSERT INTO categories VALUES ('cafe', '카페', '\u2615', 1, 0, NULL);"
        "INSERT INTO categories VALUES ('plate', 'Plate', '\U0001F37D', 2, 0, NULL);"
        "INSERT INTO categories VALUES ('other', '기타', 'more_horiz', 999, 1, NULL);"
        "INSERT INTO budgets (monthly_budget, income) VALUES (0, 3000000);"
        "INSERT INTO user_stats (current_streak, best_streak, last_ended_streak) VALUES (3, 9, 2);"
        "INSERT INTO no_spend_days (date, daily_budget_saved) VALUES (1741564800000, 20000);"
        "INSERT INTO streak_history (start_date, end_date, length) VALUES (1, 2, 3);"
        "INSERT INTO monthly_budget_history (year, month, budget) VALUES (2025, 2, 900000);"
        "INSERT INTO fixed_expenses (id, name, amount, payment_day, created_at) VALUES ('f1', 'Rent', 500000, 25, 1);"
        "INSERT INTO expenses (store, amount, categoryId, date, imagePath, items) VALUES "
        "('Mart', 12000, 'food', 1741564800000, 'C:\\Users\\kim\\AppData\\receipts\\r1.jpg', '[]');"
        "INSERT INTO expenses (store, amount, categoryId, date, imagePath) VALUES "
        "('Cafe', 4500.5, 'cafe', 1741568400000, '/data/user/0/app/files/receipts/r2.jpg');"
        "INSERT INTO expenses (store, amount, categoryId, date, imagePath) VALUES "
        "('Book', 9000, 'other', 1741572000000, 'old/receipts/r3.jpg');"));
    // A new SQLite file has user version 0, so without this call the file would not say which of
    // the shapes it has. It is set once the tables and rows are in place.
    db->setUserVersion(version);
}

}  // namespace quillet::test
