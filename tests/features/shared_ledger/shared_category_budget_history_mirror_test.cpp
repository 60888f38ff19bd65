/*
 * Exercises the local mirror of shared category budget history: the conversion of a backend row
 * into typed values, and the write of a whole snapshot of such values into the database. The
 * conversion is compared column by column with what the shared history bookkeeping yields for the
 * same row. The snapshot tests write through a transaction and follow the local id of each row to
 * tell a row left alone from one written again. Cloud ids are matched across groups, so the group
 * given to the write also decides which stored rows it may touch.
 */
#include "features/shared_ledger/data/shared_category_budget_history_mirror.h"

#include "base/json.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_category_budget_history_values.h"
#include "features/shared_ledger/data/shared_history_values.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

// The typed read of a backend row gives the bookkeeping the other shared
// history mirrors write, for every form a time or a source may come in.
TEST(SharedCategoryBudgetHistoryValuesTest, TheBookkeepingIsWhatTheOtherHistoryMirrorsWrite) {
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    // The rows vary one thing after another: a plain UTC time, a fraction and an offset, a time
    // without a zone beside a numeric source, an unreadable and a numeric time, a numeric cloud
    // id, and no columns at all.
    const char* const rows[] = {
        R"({"cloud_id":"a","created_at":"2025-04-03T00:00:00Z","updated_at":"2025-04-03T00:00:00Z","source_device":"mobile"})",
        R"({"cloud_id":"b","created_at":"2025-04-03T00:00:00.123456Z","updated_at":"2025-04-05T10:00:00+09:00"})",
        R"({"cloud_id":"c","created_at":"2025-04-03 08:00:00","deleted_at":"2025-04-04T00:00:00Z","source_device":7})",
        R"({"cloud_id":"d","created_at":"not a time","updated_at":20250403})",
        R"({"cloud_id":5,"updated_at":"2025-04-03T00:00:00Z","deleted_at":"garbage"})",
        R"({})",
    };
    for (const char* text : rows) {
        const Json row = parseJson(QByteArray(text));
        Row expected;
        shared_history::appendBookkeeping(expected, row);
        const Row actual = SharedCategoryBudgetHistoryValues::fromRemote(row).mirrorRow();
        // The loop walks the bookkeeping columns alone; the mirror row may hold more. Null is
        // compared apart from the text because a null and an empty value both convert to an empty
        // string.
        for (const QString& column : expected.columns()) {
            EXPECT_EQ(actual.isNull(column), expected.isNull(column)) << text << " " << column.toStdString();
            EXPECT_EQ(actual.value(column).toString(), expected.value(column).toString()) << text << " " << column.toStdString();
        }
    }
    // An array is refused outright, whereas the empty object above is still read as a row.
    EXPECT_THROW(SharedCategoryBudgetHistoryValues::fromRemote(Json::array()), std::exception);
}

// What a snapshot write leaves alone and what it replaces, told by the
// stored row's local id (a replace gives a new one).
class SharedCategoryBudgetHistoryMirrorTest : public ::testing::Test {
protected:
    test::DatabaseTestEnv env;
    Database& db() { return *test::awaitTask(ExpenseDatabase::instance().database()); }

    // Values are made through fromRemote, so they pass the same conversion as a backend row. The
    // amount is a Json so that a case can give a real or, with Json(), a null.
    static SharedCategoryBudgetHistoryValues history(const char* cloudId, const QString& category, Json amount,
                                                     const char* source = "desktop") {
        Json row{{"cloud_id", cloudId},   {"group_id", "home"},     {"shared_category_id", toStd(category)},
                 {"budget_amount", amount}, {"source_device", source}, {"created_at", "2025-04-03T00:00:00Z"},
                 {"updated_at", "2025-04-03T00:00:00Z"}, {"deleted_at", nullptr}};
        return SharedCategoryBudgetHistoryValues::fromRemote(row);
    }
    // The group is given apart from the values, which history() makes for "home"; a snapshot of
    // another group has to change groupId in its values as well.
    void write(const std::vector<SharedCategoryBudgetHistoryValues>& snapshot, const QString& group = QStringLiteral("home")) {
        db().transaction([&] { SharedCategoryBudgetHistoryMirror::upsert(db(), group, snapshot); });
    }
    // Gives 0 when no row has the cloud id, since an invalid variant converts to 0.
    qint64 idOf(const char* cloudId) {
        return db().queryValue("SELECT id FROM shared_category_budget_history WHERE cloud_id = ?", {QString::fromLatin1(cloudId)})
            .toLongLong();
    }
};

TEST_F(SharedCategoryBudgetHistoryMirrorTest, ARowHeldAsItCameIsLeftAloneAndAChangedOneReplaced) {
    struct Case {
        const char* name;
        SharedCategoryBudgetHistoryValues first;
        SharedCategoryBudgetHistoryValues again;
        bool replaced;
    };
    // The cut makes 15.7 equal to the stored 15, so nothing is written. 식비 and 식빵 have the same
    // length and the same first character, so only a comparison of the full text tells them apart.
    // A missing amount is a value of its own: going from 1 to null is a change.
    const Case cases[] = {
        {"same ascii", history("a", "food", 5000), history("a", "food", 5000), false},
        {"same beyond ascii", history("b", "식비", Json(), "모바일"), history("b", "식비", Json(), "모바일"), false},
        {"a real cut to the stored integer", history("c", "food", 15), history("c", "food", 15.7), false},
        {"another text beyond ascii", history("d", "식비", 1), history("d", "식빵", 1), true},
        {"an amount removed", history("e", "food", 1), history("e", "food", Json()), true},
        {"another source", history("f", "food", 1, "mobile"), history("f", "food", 1, "desktop"), true},
    };
    std::vector<SharedCategoryBudgetHistoryValues> first, again;
    for (const Case& c : cases) {
        first.push_back(c.first);
        again.push_back(c.again);
    }
    // All cases share one snapshot, so a single write has to sort the rows to leave alone from
    // those to replace.
    write(first);
    // Must be taken between the two writes; ids[i] belongs to cases[i] because both follow the
    // same order.
    std::vector<qint64> ids;
    for (const Case& c : cases) ids.push_back(idOf(c.first.cloudId.toLatin1().constData()));
    write(again);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(idOf(cases[i].first.cloudId.toLatin1().constData()) != ids[i], cases[i].replaced) << cases[i].name;
    // A new id shows that a write took place, but not what was written, so the stored text is
    // checked too.
    EXPECT_EQ(db().queryValue("SELECT shared_category_id FROM shared_category_budget_history WHERE cloud_id = 'd'").toString(),
              QStringLiteral("식빵"));
}

// A cloud id twice in one snapshot: the later row compares with what the
// earlier one wrote, so the last one stands and an unchanged pair writes nothing.
TEST_F(SharedCategoryBudgetHistoryMirrorTest, ACloudIdRepeatedInOneSnapshotEndsAsItsLastRow) {
    // The first row stores 1; the second differs from it and replaces it with 2.
    write({history("r", "food", 1), history("r", "food", 2)});
    EXPECT_EQ(db().queryValue("SELECT budget_amount FROM shared_category_budget_history WHERE cloud_id = 'r'").toInt(), 2);
    const qint64 id = idOf("r");
    // The stored row already reads 2, so neither of the pair writes and the local id holds.
    write({history("r", "food", 2), history("r", "food", 2)});
    EXPECT_EQ(idOf("r"), id);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_category_budget_history").toInt(), 1);
}

// A snapshot of another group: its own rows are written, a cloud id the
// first group holds is skipped and that row stays as it was.
TEST_F(SharedCategoryBudgetHistoryMirrorTest, ACloudIdAnotherGroupHoldsIsSkippedBesideTheGroupsOwnRows) {
    write({history("shared", "food", 1), history("home-own", "food", 1)});
    const qint64 held = idOf("shared");
    std::vector<SharedCategoryBudgetHistoryValues> trip{history("shared", "food", 2), history("trip-own", "food", 3)};
    // history() builds rows for "home", so the group is changed before they are written for
    // "trip".
    for (SharedCategoryBudgetHistoryValues& values : trip) values.groupId = QStringLiteral("trip");
    write(trip, QStringLiteral("trip"));
    // The repeat meets both a skipped row and an unchanged own row, and must neither take over the
    // first nor duplicate the second.
    write(trip, QStringLiteral("trip"));
    EXPECT_EQ(idOf("shared"), held);
    // Group and amount are joined so that one query covers both: "home:1" rather than "trip:2".
    EXPECT_EQ(db().queryValue("SELECT group_id || ':' || budget_amount FROM shared_category_budget_history WHERE cloud_id = 'shared'")
                  .toString(),
              QStringLiteral("home:1"));
    EXPECT_EQ(db().queryValue("SELECT group_id FROM shared_category_budget_history WHERE cloud_id = 'trip-own'").toString(),
              QStringLiteral("trip"));
    // Three rows remain: shared and home-own of the first group, and trip-own of the second.
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_category_budget_history").toInt(), 3);
}

}  // namespace
}  // namespace quillet
