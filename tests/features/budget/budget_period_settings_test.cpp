/*
 * Pins down how budget period settings are chosen, read and written. The resolver tests pick one
 * row for an instant, first by which rows have taken effect, then by creation time. The entity
 * tests follow a row to and from storage: its category list, the mode worked out from seed and
 * rollover flag, a full round trip, and odd rows that are either read leniently or refused. One
 * rule runs through them: no category list means every category, and an empty list means the same
 * once stored.
 */
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/budget_period_settings_entity.h"
#include "models/row_values.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

QDateTime localAt(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// The remaining fields keep the entity's defaults until a test sets them.
BudgetPeriodSettingsEntity settings(const QString& id, QDateTime from, std::optional<QDateTime> created) {
    BudgetPeriodSettingsEntity row;
    row.id = id;
    row.effectiveFrom = from;
    row.createdAt = created;
    return row;
}

// Turns a missing match into a plain word, so one table can hold both kinds of result.
QString idAt(const QDateTime& instant, const QList<BudgetPeriodSettingsEntity>& rows) {
    const auto chosen = BudgetPeriodResolver::settingsAt(instant, rows);
    return chosen ? chosen->id : QStringLiteral("none");
}

TEST(BudgetPeriodResolverTest, CreationTimeRanksBeforeTheEffectiveDate) {
    const auto a = settings("A", localAt(2025, 1, 1), localAt(2025, 1, 1));
    const auto b = settings("B", localAt(2025, 2, 25), localAt(2025, 3, 3));
    const auto c = settings("C", localAt(2025, 1, 25), localAt(2025, 3, 5));
    const auto undated = settings("U", localAt(2025, 2, 1), std::nullopt);
    const auto undatedLater = settings("V", localAt(2025, 2, 10), std::nullopt);
    const auto twinOfA = settings("A2", localAt(2025, 1, 1), localAt(2025, 1, 1));
    // Rows whose effective day lies after the instant's day drop out first; among the rest the
    // latest creation time wins. On 26 February C beats B, created 5 March against 3 March, though
    // B took effect later. Creation may even follow the instant asked about: B dates from March
    // yet governs 26 February.
    struct Case { QDateTime instant; QList<BudgetPeriodSettingsEntity> rows; QString want; };
    const Case cases[] = {
        {localAt(2025, 2, 20), {a, b}, "A"},
        {localAt(2025, 2, 26), {a, b}, "B"},
        {localAt(2025, 2, 26), {b, a}, "B"},
        {localAt(2025, 2, 26), {a, b, c}, "C"},
        {localAt(2024, 12, 31, 23), {a, b}, "none"},
        {localAt(2025, 2, 26), {}, "none"},
        // A row effective later on the same day already applies.
        {localAt(2025, 2, 25, 0), {a, settings("late", QDateTime(QDate(2025, 2, 25), QTime(18, 0)), localAt(2025, 2, 2))}, "late"},
        // A row with a creation time beats one without; two without compare by effective date.
        {localAt(2025, 2, 26), {undated, a}, "A"},
        {localAt(2025, 2, 26), {undatedLater, undated}, "V"},
        {localAt(2025, 2, 26), {undated, undatedLater}, "V"},
        // A complete tie keeps the first.
        {localAt(2025, 2, 26), {twinOfA, a}, "A2"},
    };
    for (const Case& c : cases) EXPECT_EQ(idAt(c.instant, c.rows), c.want) << c.instant.toString().toStdString();
}

TEST(BudgetPeriodSettingsEntityTest, StoredCategoryListsDecodeToASetOrToEveryCategory) {
    // Here nullopt stands for every category. Entries that aren't strings are skipped and repeats
    // dropped, so a list of "a", 5, "a" leaves one "a", while 5 and true leave nothing and
    // therefore mean every category. Broken JSON and other types end there too instead of
    // throwing.
    struct Case { QVariant stored; std::optional<QStringList> want; };
    const Case cases[] = {
        {QStringLiteral("[]"), std::nullopt},
        {QStringLiteral("null"), std::nullopt},
        {QStringLiteral("{\"a\": 1}"), std::nullopt},
        {QStringLiteral("[\"a\", "), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(qint64(5)), std::nullopt},
        {QStringLiteral("[5, true]"), std::nullopt},
        {QStringLiteral("[\"a\", 5, \"a\"]"), QStringList{"a"}},
        {QStringLiteral("[\"food\", \"cafe\"]"), QStringList{"food", "cafe"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BudgetPeriodSettingsEntity::decodeCategoryIds(c.stored), c.want) << c.stored.toString().toStdString();
    // An empty list and no list are stored alike, so the difference is lost on writing.
    EXPECT_EQ(BudgetPeriodSettingsEntity::encodeCategoryIds(QStringList{}), QStringLiteral("[]"));
    EXPECT_EQ(BudgetPeriodSettingsEntity::encodeCategoryIds(std::nullopt), QStringLiteral("[]"));
    EXPECT_EQ(BudgetPeriodSettingsEntity::encodeCategoryIds(QStringList{"food", "cafe"}), QStringLiteral("[\"food\",\"cafe\"]"));
}

TEST(BudgetPeriodSettingsEntityTest, ModeFollowsTheSeedThenTheRolloverFlag) {
    // The seed decides first: absent or 0 gives monthly, even with rollover on. With a positive
    // seed the flag picks the daily mode, so 1 without it is dailyFixed and 20000 with it is
    // dailyCumulative.
    struct Case { bool rollover; std::optional<qint64> seed; BudgetMode want; };
    const Case cases[] = {
        {false, std::nullopt, BudgetMode::monthly}, {true, std::nullopt, BudgetMode::monthly},
        {true, 0, BudgetMode::monthly},             {false, 1, BudgetMode::dailyFixed},
        {true, 20000, BudgetMode::dailyCumulative},
    };
    for (const Case& c : cases) {
        BudgetPeriodSettingsEntity row;
        row.rolloverEnabled = c.rollover;
        row.dailySeedAmount = c.seed;
        EXPECT_EQ(row.mode(), c.want) << toString(c.want).toStdString();
    }
}

TEST(BudgetPeriodSettingsEntityTest, RowMapRoundTripAndEquality) {
    BudgetPeriodSettingsEntity row = settings("s-1", localAt(2025, 5, 25), QDateTime(QDate(2025, 5, 30), QTime(9, 15, 2, 7)));
    row.rolloverEnabled = true;
    row.includedCategoryIds = QStringList{"food", "cafe"};
    row.dailySeedAmount = 20000;
    // The instant passed in becomes updated_at, which the entity itself does not supply.
    const Row map = row.toMap(localAt(2025, 6, 1, 8));
    EXPECT_EQ(map.columns(), (QStringList{"id", "rollover_enabled", "included_category_ids", "daily_seed_amount",
                                          "effective_from", "created_at", "updated_at"}));
    EXPECT_EQ(map.value("effective_from"), QStringLiteral("2025-05-25T00:00:00.000"));
    EXPECT_EQ(map.value("created_at"), QStringLiteral("2025-05-30T09:15:02.007"));
    EXPECT_EQ(map.value("updated_at"), QStringLiteral("2025-06-01T08:00:00.000"));

    const BudgetPeriodSettingsEntity back = BudgetPeriodSettingsEntity::fromMap(map);
    EXPECT_EQ(back, row);
    // Checked separately because equality ignores createdAt: the copy below drops it and still
    // equals the row.
    EXPECT_EQ(back.createdAt, row.createdAt);

    BudgetPeriodSettingsEntity reordered = row;
    // Category order doesn't count for equality, so the hash must not depend on it either.
    reordered.includedCategoryIds = QStringList{"cafe", "food"};
    reordered.createdAt = std::nullopt;
    EXPECT_EQ(reordered, row);
    EXPECT_EQ(qHash(reordered), qHash(row));
    reordered.includedCategoryIds = std::nullopt;
    EXPECT_NE(reordered, row);

    BudgetPeriodSettingsEntity empty = row;
    empty.includedCategoryIds = QStringList{};
    EXPECT_EQ(BudgetPeriodSettingsEntity::fromMap(empty.toMap(localAt(2025, 6, 1))).includedCategoryIds, std::nullopt);
    EXPECT_EQ(row.toString(), QStringLiteral("BudgetPeriodSettings(rollover=true, filter={food, cafe}, dailySeed=20000, "
                                             "from=2025-05-25T00:00:00.000)"));
}

TEST(BudgetPeriodSettingsEntityTest, RowsFromAPhone) {
    // Loose values are still read: 1500.9 is cut to 1500, not rounded, a rollover value of 2
    // counts as off, and a space may replace the T in the date.
    const Row realSeed{{"id", "p"}, {"rollover_enabled", qint64(2)}, {"daily_seed_amount", 1500.9},
                       {"effective_from", "2025-05-25 00:00:00"}};
    const BudgetPeriodSettingsEntity read = BudgetPeriodSettingsEntity::fromMap(realSeed);
    EXPECT_EQ(read.dailySeedAmount, 1500);
    EXPECT_FALSE(read.rolloverEnabled);
    EXPECT_EQ(read.effectiveFrom, localAt(2025, 5, 25));
    EXPECT_EQ(read.createdAt, std::nullopt);
    // The id and effective_from have no fallback. A row lacking either one, or holding a date that
    // can't be parsed, is refused with an exception.
    EXPECT_THROW(BudgetPeriodSettingsEntity::fromMap(Row{{"id", "p"}}), RecordFormatError);
    EXPECT_THROW(BudgetPeriodSettingsEntity::fromMap(Row{{"id", "p"}, {"effective_from", "soon"}}), RecordFormatError);
    EXPECT_THROW(BudgetPeriodSettingsEntity::fromMap(Row{{"effective_from", "2025-05-25"}}), RecordFormatError);
}

}  // namespace
}  // namespace quillet
