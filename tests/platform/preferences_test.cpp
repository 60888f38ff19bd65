/*
 * Checks a key-value store kept in a JSON file: what one Preferences object sets must be read
 * back, with its type, by another opened on the same path. Each test works in its own temporary
 * folder, so no file is shared between them. The later tests leave an unfinished or unreadable
 * file at the path and expect either the previous content or an empty store with the bad file kept
 * under a .corrupt suffix.
 */
#include "platform/prefs/preferences.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(PreferencesTest, ValuesSurviveARestartWithTheirTypes) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("prefs.json"));
    {
        // The inner scope ends the first store before the second one opens the file.
        Preferences prefs(path);
        EXPECT_TRUE(prefs.setBool(QStringLiteral("onboarding_completed"), true));
        prefs.setInt(QStringLiteral("install_date"), 1735689600000);
        // 5.0 has no fraction, so a writer that dropped the decimal point would bring it back as
        // an integer; the getInt check below would catch that.
        prefs.setDouble(QStringLiteral("ratio"), 5.0);
        prefs.setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));
        prefs.setStringList(QStringLiteral("posthog_queue"), {QStringLiteral("{\"event\":\"a\"}"), QStringLiteral("한글")});
    }
    Preferences reopened(path);
    EXPECT_EQ(reopened.getBool(QStringLiteral("onboarding_completed")), true);
    EXPECT_EQ(reopened.getInt(QStringLiteral("install_date")), 1735689600000);
    EXPECT_EQ(reopened.getDouble(QStringLiteral("ratio")), 5.0);
    EXPECT_FALSE(reopened.getInt(QStringLiteral("ratio")));  // a double stays a double
    EXPECT_EQ(reopened.getString(QStringLiteral("selected_currency")), QStringLiteral("KRW"));
    EXPECT_EQ(reopened.getStringList(QStringLiteral("posthog_queue"))->value(1), QStringLiteral("한글"));
    EXPECT_FALSE(reopened.getString(QStringLiteral("install_date")));  // wrong type reads as absent
    EXPECT_EQ(reopened.keys().size(), 5);

    reopened.remove(QStringLiteral("posthog_queue"));
    // Another store reads the file here, so the removal must have reached the disk while reopened
    // is still alive.
    EXPECT_FALSE(Preferences(path).contains(QStringLiteral("posthog_queue")));
}

TEST(PreferencesTest, AnInterruptedWriteLeavesThePreviousFileReadable) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("prefs.json"));
    Preferences(path).setString(QStringLiteral("selected_currency"), QStringLiteral("JPY"));
    {
        // A write that dies before it commits, as a crash midway would.
        QSaveFile half(path);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        // QSaveFile writes to a temporary file and replaces the target only on commit(); leaving
        // the scope without it discards this text.
        half.write("{\"selected_currency\": \"US");
    }
    EXPECT_EQ(Preferences(path).getString(QStringLiteral("selected_currency")), QStringLiteral("JPY"));
}

TEST(PreferencesTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("prefs.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    Preferences prefs(path);
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".corrupt")));
}

TEST(PreferencesTest, AFileNestedTooDeepIsKeptAsideLikeAnyUnreadableOne) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("prefs.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text is well-formed JSON, so only its 20000 levels can make it unreadable.
    file.write("{\"a\": " + QByteArray(20000, '[') + QByteArray(20000, ']') + "}");
    file.close();
    Preferences prefs(path);
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".corrupt")));
    // Keeping the bad file aside must leave the path usable for the next write.
    EXPECT_TRUE(prefs.setString(QStringLiteral("selected_currency"), QStringLiteral("KRW")));
    EXPECT_EQ(Preferences(path).getString(QStringLiteral("selected_currency")), QStringLiteral("KRW"));
}

}  // namespace
}  // namespace quillet
