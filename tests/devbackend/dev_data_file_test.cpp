/*
 * Checks how DevBackend starts on a data file that was changed while it was closed. Damaged files
 * must be refused and left untouched, while a lowered or missing version counter must not make
 * versions repeat. The tests prepare the file first and only then open a DevBackend on the same
 * path.
 */
#include "support/temp_dir.h"
#include "support/file_bytes.h"

#include "dev_backend.h"
#include "dev_database.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::DataFileError;
using devbackend::DevBackend;

// A backend file with enough rows to span many pages.
void fillDataFile(const QString& path) {
    // 200 rows of 1000 characters make about 200 kB, well beyond the stretch overwritten below.
    // The backend is destroyed on return, so it no longer holds the file when the damage is done.
    DevBackend backend(path);
    backend.registerTable({.name = QStringLiteral("notes"), .syncVersioned = true});
    for (int i = 0; i < 200; ++i)
        backend.writeRow(QStringLiteral("notes"), Json{{"user_id", "u"}, {"text", std::string(1000, char('a' + i % 26))}});
}

TEST(DevDataFileTest, ADamagedDataFileIsRefusedWithItsReasonAndLeftAsItIs) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"garbage header", [](const QString& path) { ASSERT_TRUE(test::writeBytes(path, QByteArray(8192, 'x'))); }},
        {"truncated",
         [](const QString& path) {
             fillDataFile(path);
             const QByteArray whole = test::bytesOf(path);
             ASSERT_TRUE(test::writeBytes(path, whole.left(whole.size() / 2)));
         }},
        {"pages overwritten",
         [](const QString& path) {
             fillDataFile(path);
             QByteArray bytes = test::bytesOf(path);
             // Keeps the first 4096 bytes, and with them the SQLite header, and replaces the next
             // 32768 with as many others. The file's size and header still look right; only the
             // contents behind them are broken.
             bytes.replace(4096, 4096 * 8, QByteArray(4096 * 8, char(0x5a)));
             ASSERT_TRUE(test::writeBytes(path, bytes));
         }},
        {"a folder in its place", [](const QString& path) { QDir().mkpath(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".db"));
        c.damage(path);
        const QByteArray before = test::bytesOf(path);
        try {
            DevBackend backend(path);
            ADD_FAILURE() << "a damaged file was opened";
        } catch (const DataFileError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
        }
        EXPECT_EQ(test::bytesOf(path), before);
        // A -wal file left here would mean that SQLite had started a write-ahead log beside the
        // refused file.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
}

TEST(DevDataFileTest, AVersionCounterLoweredOrLostInTheFileIsRaisedAtStart) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("backend.db"));
    qint64 highest = 0;
    {
        DevBackend backend(path);
        backend.registerTable({.name = QStringLiteral("notes"), .syncVersioned = true});
        for (int i = 0; i < 3; ++i) highest = backend.writeRow(QStringLiteral("notes"), Json{{"user_id", "u"}})["sync_version"].get<qint64>();
    }
    // The second change is made to the file as the first round left it, and highest moves up each
    // time. If versions 1, 2 and 3 had been given, a counter taken at its word as 1 could hand out
    // 2 again, which a reader of later versions would miss.
    for (const char* tamper : {"UPDATE counters SET value = 1", "DELETE FROM counters"}) {
        SCOPED_TRACE(tamper);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, tamper, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        DevBackend backend(path);
        backend.registerTable({.name = QStringLiteral("notes"), .syncVersioned = true});
        const qint64 next = backend.writeRow(QStringLiteral("notes"), Json{{"user_id", "u"}})["sync_version"].get<qint64>();
        EXPECT_GT(next, highest);
        highest = next;
    }
}

}  // namespace
}  // namespace quillet
