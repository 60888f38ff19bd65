/*
 * Exercises a cache that keeps import recipes by fingerprint inside a single preference string.
 * That string is a JSON object mapping each fingerprint to a savedAt time and the recipe's JSON.
 * The tests write with put, read with get, and look at the raw string to see what was stored,
 * moving a fake clock between writes because age decides which entry is dropped.
 */
#include "base/json.h"
#include "features/spreadsheet/data/recipe_cache.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

class RecipeCacheTest : public ::testing::Test {
protected:
    RecipeCacheTest()
        : clock(QDateTime(QDate(2025, 1, 15), QTime(9, 30, 12, 345))),
          preferences(std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
          cache(preferences) {}

    // The sheet name is the only part that varies, so it tells which write an entry came from.
    static ImportRecipe recipeOf(const QString& sheet) {
        ImportRecipe recipe;
        recipe.sheet = sheet;
        recipe.dataStartRow = 1;
        recipe.columns = {0, 1, 2, std::nullopt, std::nullopt};
        recipe.categoryMap = {{QStringLiteral("식비"), QStringLiteral("Food")}};
        return recipe;
    }
    Json stored() const { return parseJson(preferences->stringValue(RecipeCache::preferenceKey).toUtf8()); }

    // Declaration order matters: the preferences file path comes from folder and the cache takes
    // preferences, so each must be built before its user. The cache isn't handed the clock, yet
    // savedAt follows it, so the member is needed though few tests touch it.
    test::TempDir folder;
    FakeClock clock;
    std::shared_ptr<Preferences> preferences;
    RecipeCache cache;
};

TEST_F(RecipeCacheTest, KeepsTheTenNewestAndRefreshesARewrittenEntry) {
    EXPECT_EQ(cache.get(QStringLiteral("fp0")), std::nullopt);
    cache.put(QStringLiteral("fp0"), recipeOf(QStringLiteral("Sheet0")));
    EXPECT_EQ(stored()["fp0"]["savedAt"], "2025-01-15T09:30:12.345");
    EXPECT_EQ(stored()["fp0"]["recipe"], recipeOf(QStringLiteral("Sheet0")).toJson());

    // fp1 to fp9 are saved one second apart, from 13.345 to 21.345 seconds, which fills the cache
    // to ten with fp0.
    for (int i = 1; i < 10; ++i) {
        clock.advance(1000);
        cache.put(QStringLiteral("fp%1").arg(i), recipeOf(QStringLiteral("Sheet%1").arg(i)));
    }
    clock.advance(1000);
    cache.put(QStringLiteral("fp0"), recipeOf(QStringLiteral("Renamed")));  // again: replaced, now the newest
    clock.advance(1000);
    cache.put(QStringLiteral("fp10"), recipeOf(QStringLiteral("Sheet10")));  // the eleventh: fp1 goes

    EXPECT_EQ(stored().size(), 10u);
    EXPECT_EQ(cache.get(QStringLiteral("fp1")), std::nullopt);
    EXPECT_EQ(cache.get(QStringLiteral("fp0")), recipeOf(QStringLiteral("Renamed")));
    // Ten steps of one second after 12.345. Had the rewrite kept the first time, fp0 would have
    // been the oldest and dropped in place of fp1.
    EXPECT_EQ(stored()["fp0"]["savedAt"], "2025-01-15T09:30:22.345");
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(cache.get(QStringLiteral("fp%1").arg(i)), recipeOf(QStringLiteral("Sheet%1").arg(i))) << i;
}

TEST_F(RecipeCacheTest, ABrokenStoredTextReadsAsNoneAndIsLeftAsItWas) {
    // One text doesn't parse, the other parses but is an array and not an object; both count as
    // failures.
    const std::pair<const char*, const char*> cases[] = {
        {"{not json", "[RecipeCache] get failed: "},
        {"[1, 2]", "[RecipeCache] get failed: "},
    };
    for (const auto& [text, wantLog] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(preferences->setString(RecipeCache::preferenceKey, QString::fromUtf8(text)));
        // Created anew for each case, so a message from the previous text can't satisfy this one.
        test::LogCapture logs;
        EXPECT_EQ(cache.get(QStringLiteral("fp")), std::nullopt);
        EXPECT_TRUE(logs.contains(QString::fromUtf8(wantLog)));
        // Since put adds to the stored object, it gives up on a text it can't read and doesn't
        // overwrite it.
        cache.put(QStringLiteral("fp"), recipeOf(QStringLiteral("Sheet1")));
        EXPECT_TRUE(logs.contains(QStringLiteral("[RecipeCache] put failed: ")));
        EXPECT_EQ(preferences->stringValue(RecipeCache::preferenceKey), QString::fromUtf8(text));
    }

    // Entries that are not recipes are simply not there.
    ASSERT_TRUE(preferences->setString(RecipeCache::preferenceKey,
                                       QStringLiteral(R"({"a": 1, "b": {"recipe": []}, "c": {"recipe": {"version": 9}}})")));
    // In turn: a number, a recipe that is an array, an unsupported version, and a fingerprint with
    // no entry.
    for (const char* fingerprint : {"a", "b", "c", "d"}) EXPECT_EQ(cache.get(QString::fromUtf8(fingerprint)), std::nullopt);
    cache.put(QStringLiteral("d"), recipeOf(QStringLiteral("Sheet1")));
    EXPECT_EQ(cache.get(QStringLiteral("d")), recipeOf(QStringLiteral("Sheet1")));
    // Writing d leaves the unusable entry a in place.
    EXPECT_EQ(stored()["a"], 1);
}

}  // namespace
}  // namespace quillet
