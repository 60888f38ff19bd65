/*
 * Checks how opening the ledger treats the file it finds on disk: one without its version, one
 * from a newer version, a damaged one and a whole one, and which permissions the files get. Most
 * tests fill a ledger with writeLedger(), change the file directly while the app's database is
 * closed, and then open it through ExpenseDatabase. Handles are released before env.restart(), and
 * the restart comes before the file is opened again as a new run would. takeSetAsideFile() reports
 * a replaced file once, so the order of those calls matters.
 */
#include "core/database/database.h"
#include "core/database/local_database_file.h"
#include "data/expense_database.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "support/database_test_env.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// A table name cannot be bound as an SQL parameter, so it is joined into the text. Pass only fixed
// names.
qint64 rowCount(Database& db, const QString& table) {
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// A ledger with one expense of its own, closed as at the end of a run.
void writeLedger(DatabaseTestEnv& env) {
    {
        // The inner scope drops this handle before env.restart() runs.
        auto db = awaitTask(ExpenseDatabase::instance().database());
        db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Mart', 5.0, 'food', 1)"));
        // The memos alone come to 300 * 400 = 120,000 bytes, about 29 pages of 4096, so damage in
        // the middle of the file hits pages in use. With the row above, the ledger holds 301
        // expenses, the count the tests expect.
        for (int i = 0; i < 300; ++i) {
            db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, memo) VALUES ('Shop', 1.0, 'food', 1, ?)"),
                        {QString(400, QLatin1Char('m'))});
        }
    }
    env.restart();
}

}  // namespace

TEST(LocalDatabaseFileTest, AFullFileThatLostItsVersionIsMigratedWithoutSeedingAgain) {
    DatabaseTestEnv env;
    writeLedger(env);
    {
        // Opened directly, without the migration, so that the version can be set back to 0. That
        // is also the version of an empty new file, so only the tables themselves show that this
        // one is in use.
        auto db = Database::open(env.databasePath());
        db->setUserVersion(0);
    }
    auto db = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(db->userVersion(), 5);
    // Seven is what a newly created file holds too, so a second seeding that added rows would
    // raise it.
    EXPECT_EQ(rowCount(*db, QStringLiteral("categories")), 7);
    EXPECT_EQ(rowCount(*db, QStringLiteral("expenses")), 301);
    EXPECT_FALSE(LocalDatabaseFile::takeSetAsideFile());
}

TEST(LocalDatabaseFileTest, AFileOfANewerVersionIsRefusedAndLeftUnchanged) {
    DatabaseTestEnv env;
    writeLedger(env);
    {
        auto db = Database::open(env.databasePath());
        db->setUserVersion(99);
    }
    // Read after the version has been written and that handle closed, so a later difference can
    // only come from the refused opening.
    const QByteArray before = test::bytesOf(env.databasePath());
    try {
        awaitTask(ExpenseDatabase::instance().database());
        // Reached only if the opening did not throw. An exception of another type is not caught
        // here and fails the test as well.
        ADD_FAILURE() << "a newer file was opened";
    } catch (const NewerDatabaseVersionError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("newer version of Quillet"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("99")));
    }
    env.restart();
    EXPECT_EQ(test::bytesOf(env.databasePath()), before);
    EXPECT_FALSE(LocalDatabaseFile::takeSetAsideFile());
    EXPECT_EQ(Database::open(env.databasePath())->userVersion(), 99);
}

TEST(LocalDatabaseFileTest, ADamagedFileIsKeptAsideAndANewOneTakesItsPlace) {
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
        bool seenAtOpen;  // otherwise only the whole-file check of a run finds it
    };
    // The SQLite header is the first 100 bytes, so overwriting it makes the file unrecognisable at
    // open. The other two cases keep the first page, and the damage lies further in.
    const Case cases[] = {
        {"truncated", [](const QByteArray& whole) { return whole.left(whole.size() / 2); }, false},
        {"garbage header", [](const QByteArray& whole) { return QByteArray(QByteArray(100, 'x') + whole.mid(100)); }, true},
        {"pages overwritten",
         [](const QByteArray& whole) {
             QByteArray bytes = whole;
             // Rounds down to a multiple of 4096. For a file of 49 such pages, 200,704 bytes, half
             // is 100,352 and the result 98,304, the start of page 24 counted from 0; pages 24 to
             // 27 are then overwritten and the size stays the same.
             const qsizetype middle = (bytes.size() / 2 / 4096) * 4096;
             bytes.replace(middle, 4096 * 4, QByteArray(4096 * 4, char(0x5a)));
             return bytes;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseTestEnv env;
        writeLedger(env);
        const QByteArray damaged = c.damage(test::bytesOf(env.databasePath()));
        ASSERT_TRUE(test::writeBytes(env.databasePath(), damaged));

        // checkWholeFile() returns a value when it finds damage, but it neither moves nor changes
        // the file. The replacement happens at the next opening, below.
        if (!c.seenAtOpen) {
            // The run that meets the damage works on and marks the file.
            ASSERT_TRUE(LocalDatabaseFile::checkWholeFile(env.databasePath()));
            EXPECT_FALSE(LocalDatabaseFile::takeSetAsideFile());
            EXPECT_EQ(test::bytesOf(env.databasePath()), damaged);
        }
        auto db = awaitTask(ExpenseDatabase::instance().database());
        EXPECT_EQ(db->userVersion(), 5);
        EXPECT_EQ(rowCount(*db, QStringLiteral("expenses")), 0);
        EXPECT_EQ(rowCount(*db, QStringLiteral("categories")), 7);
        // Taking the path also clears it, which is why the second call below returns nothing.
        const std::optional<QString> aside = LocalDatabaseFile::takeSetAsideFile();
        ASSERT_TRUE(aside);
        EXPECT_TRUE(QFileInfo(*aside).fileName().startsWith(QStringLiteral("expense_database.db.damaged-")));
        EXPECT_EQ(QFileInfo(*aside).absolutePath(), QFileInfo(env.databasePath()).absolutePath());
        EXPECT_EQ(test::bytesOf(*aside), damaged);
        EXPECT_FALSE(LocalDatabaseFile::takeSetAsideFile());  // told once
        // Starts once more on the new file: a damage mark that outlived the replacement would set
        // this one aside too.
        db.reset();
        env.restart();
        awaitTask(ExpenseDatabase::instance().database());
        EXPECT_FALSE(LocalDatabaseFile::takeSetAsideFile()) << "the new file is not set aside again";
    }
}

TEST(LocalDatabaseFileTest, AWholeFilePassesItsCheckAndStaysInPlace) {
    DatabaseTestEnv env;
    writeLedger(env);
    EXPECT_EQ(LocalDatabaseFile::checkWholeFile(env.databasePath()), std::nullopt);
    // A missing file is not reported as damaged, so the check can run before any ledger exists.
    EXPECT_EQ(LocalDatabaseFile::checkWholeFile(env.folder() + QStringLiteral("/missing.db")), std::nullopt);
    auto db = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(rowCount(*db, QStringLiteral("expenses")), 301);
    EXPECT_FALSE(LocalDatabaseFile::takeSetAsideFile());
}

TEST(LocalDatabaseFileTest, TheLedgerAndThePreferencesAreThisUsersAlone) {
    DatabaseTestEnv env;
    const QString folder = env.folder() + QStringLiteral("/support");
    AppPaths::setApplicationSupportFolderOverride(folder);
    auto db = awaitTask(ExpenseDatabase::instance().database());
    // In WAL mode SQLite creates the -wal and -shm files when the database is used and normally
    // removes them when the last connection closes. The checks below therefore need this write and
    // an open handle.
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Mart', 5.0, 'food', 1)"));
    const QString path = db->path();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions ownerFolder = ownerOnly | QFileDevice::ExeOwner;
    const QFileDevice::Permissions anyUser = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Qt reports the current user's own access in separate User bits besides the owner, group and
    // other bits. Masking them out allows an exact comparison, 0600 for files and 0700 for
    // folders, so any group or other bit fails.
    const auto modeOf = [&](const QString& file) { return QFile::permissions(file) & ~anyUser; };
    EXPECT_EQ(modeOf(folder), ownerFolder);
    for (const QString& file : QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(modeOf(file), ownerOnly);
    }
    const QString preferencesPath = folder + QStringLiteral("/config/preferences.json");
    Preferences preferences(preferencesPath);
    ASSERT_TRUE(preferences.setString(QStringLiteral("selected_currency"), QStringLiteral("KRW")));
    EXPECT_EQ(modeOf(preferencesPath), ownerOnly);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/config")), ownerFolder);
    db.reset();
    env.restart();
}
