/*
 * Checks how rows are converted between the local database's form and the backend's, and the table
 * list that steers the conversion. Each table-driven case looks up its table by name, runs one
 * conversion and compares just the keys it lists, so an extra key passes unless it is named as
 * absent. Cases with wall-clock times need the process zone set to Asia/Seoul first, because the
 * same text means another UTC instant elsewhere. The timestamp and file name helpers behind the
 * conversions are also called directly with their edge cases.
 */
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace quillet {
namespace {

// Callers pass a local name such as expenses, spelled exactly: the lookup is case-sensitive and
// gives null for a name it doesn't hold.
const SyncTable& tableNamed(const char* name) {
    const SyncTable* table = findSyncTable(QString::fromLatin1(name));
    EXPECT_NE(table, nullptr) << name;
    return *table;
}

TEST(SyncTableTest, ListHoldsTheEighteenTablesWithTheirFlags) {
    // A wrong count ends the test here, because front() and back() below need a list that isn't
    // empty.
    ASSERT_EQ(syncTables().size(), 18u);
    // Names are gathered in list order, so the comparisons below fix the order of the tables as
    // well as which of them carry a flag.
    QStringList singletons, cloudIds, withDeleted;
    for (const SyncTable& table : syncTables()) {
        EXPECT_EQ(table.cloudTable, QStringLiteral("sync_") + table.localTable);
        EXPECT_EQ(table.idColumn, QStringLiteral("id"));
        if (table.isSingleton) singletons << table.localTable;
        if (table.needsCloudId) cloudIds << table.localTable;
        if (table.pullIncludesDeleted) withDeleted << table.localTable;
    }
    EXPECT_EQ(singletons, (QStringList{"budgets", "user_stats"}));
    // These tables have a cloud_id beside their local id. For others, such as categories and
    // incomes, the local id itself travels as cloud_id.
    EXPECT_EQ(cloudIds, (QStringList{"expenses", "budget_history", "monthly_budget_history", "category_budget_history",
                                     "no_spend_days", "streak_history", "custom_budget_history"}));
    EXPECT_EQ(withDeleted, QStringList{"income_categories"});
    EXPECT_EQ(syncTables().front().localTable, QStringLiteral("categories"));
    EXPECT_EQ(syncTables().back().localTable, QStringLiteral("expense_attachments"));

    // The lookup answers null both for a table that isn't synced and for a name that differs only
    // in case.
    EXPECT_EQ(findSyncTable(u"pending_deletes"), nullptr);
    EXPECT_EQ(findSyncTable(u"Expenses"), nullptr);
    // The sync_ prefix is cut off; a name without it comes back as it is, not empty.
    EXPECT_EQ(localTableNameOf(QStringLiteral("sync_incomes")), QStringLiteral("incomes"));
    EXPECT_EQ(localTableNameOf(QStringLiteral("expense_images")), QStringLiteral("expense_images"));
}

// Local row -> backend row, and the backend row read back, as a table of cases.
struct OutCase {
    const char* name;
    const char* table;
    Json local;
    Json wantCloud;          // expected keys and values (a null means "null on the wire")
    QStringList wantAbsent;  // keys that must not travel
};

TEST(SyncRowFormatTest, LocalRowsGoOutInTheBackendForm) {
    // Must be in force before the first conversion: 09:30 read in Seoul, nine hours ahead of UTC,
    // becomes the 00:30Z that the cases expect.
    test::ScopedTimeZone seoul("Asia/Seoul");
    const OutCase cases[] = {
        {"category loses id, sortOrder, isDefault, is_dirty",
         "categories",
         Json{{"id", "food"}, {"name", "Food"}, {"emoji", "restaurant"}, {"sortOrder", 0}, {"isDefault", 1}, {"is_dirty", 1}},
         Json{{"cloud_id", "food"}, {"sort_order", 0}, {"is_default", 1}, {"source_device", "desktop"}, {"name", "Food"}},
         {"id", "sortOrder", "isDefault", "is_dirty"}},
        {"expense keeps its cloud_id, renames and drops the image markers",
         "expenses",
         Json{{"id", 7}, {"cloud_id", "c-1"}, {"store", "Mart"}, {"categoryId", "food"}, {"originalText", "t"}, {"imagePath", "a.jpg"},
              {"image_uploaded_at", "2024-01-01T00:00:00.000Z"}, {"image_purged_at", nullptr}, {"is_dirty", 1}},
         Json{{"cloud_id", "c-1"}, {"category_id", "food"}, {"original_text", "t"}, {"image_path", "a.jpg"}},
         {"id", "categoryId", "originalText", "imagePath", "image_uploaded_at", "image_purged_at", "is_dirty"}},
        {"local wall-clock times go out in UTC; a null deleted_at stays null",
         "incomes",
         Json{{"id", "i-1"}, {"created_at", "2024-03-01T09:30:00.000"}, {"updated_at", "2024-03-01 09:30:00.123456"}, {"deleted_at", nullptr}},
         Json{{"cloud_id", "i-1"}, {"created_at", "2024-03-01T00:30:00.000Z"}, {"updated_at", "2024-03-01T00:30:00.123456Z"}, {"deleted_at", nullptr}},
         {"id"}},
        {"a zoned text keeps its instant; a deleted_at is converted too",
         "incomes",
         Json{{"id", "i-2"}, {"created_at", "2024-03-01T09:30:00+09:00"}, {"deleted_at", "2024-03-02T10:00:00.000"}},
         Json{{"created_at", "2024-03-01T00:30:00.000Z"}, {"deleted_at", "2024-03-02T01:00:00.000Z"}},
         {}},
        {"null updated_at is left out; a numeric created_at and unparsable text pass unchanged",
         "payment_methods",
         Json{{"id", "p-1"}, {"created_at", 1700000000000}, {"updated_at", nullptr}, {"deleted_at", "soon"}},
         Json{{"created_at", 1700000000000}, {"deleted_at", "soon"}},
         {"updated_at"}},
        {"attachments never send image markers",
         "expense_attachments",
         Json{{"id", "att-1"}, {"file_name", "x.jpg"}, {"image_uploaded_at", "2024-01-01T00:00:00.000Z"}, {"image_purged_at", "2024-01-01"}},
         Json{{"cloud_id", "att-1"}, {"file_name", "x.jpg"}},
         {"image_uploaded_at", "image_purged_at", "id"}},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cloud = SyncRowFormat::toCloudRow(tableNamed(c.table), c.local);
        // No case here should need a new cloud_id: the expense brings its own and the other tables
        // reuse their id.
        EXPECT_FALSE(cloud.generatedCloudId);
        for (auto it = c.wantCloud.begin(); it != c.wantCloud.end(); ++it) {
            // Ends the test before the read below, since a const Json must not be indexed with a
            // key it lacks. It also tells a missing key from one that is present with null.
            ASSERT_TRUE(cloud.row.contains(it.key())) << it.key();
            EXPECT_EQ(cloud.row[it.key()], it.value()) << it.key();
        }
        // Checked for each case, because the conversion adds this key itself and most cases don't
        // list it.
        EXPECT_EQ(cloud.row["source_device"], "desktop");
        // The key itself must be gone; sending it with a null value would fail too.
        for (const QString& key : c.wantAbsent) EXPECT_FALSE(cloud.row.contains(toStd(key))) << key.toStdString();
    }
}

TEST(SyncRowFormatTest, NewCloudIdsAndSingleRecordsAndDirtyPushForm) {
    // A null cloud_id counts as none, so the conversion makes one up and says so in
    // generatedCloudId.
    const auto expense = SyncRowFormat::toCloudRow(tableNamed("expenses"), Json{{"id", 3}, {"cloud_id", nullptr}, {"store", "A"}});
    EXPECT_TRUE(expense.generatedCloudId);
    // QUuid turns unreadable text into the null UUID, so isNull() also proves that the generated
    // text parses.
    const QUuid id(jsonString(expense.row["cloud_id"]));
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(id.version(), QUuid::Random);

    // Incomes take their cloud_id from id. With no id there is nothing to take, and the key goes
    // out as null instead of as a generated UUID.
    const auto noId = SyncRowFormat::toCloudRow(tableNamed("incomes"), Json{{"amount", 1}});
    EXPECT_TRUE(noId.row["cloud_id"].is_null());

    // A single record loses id and cloud_id along with is_dirty. The whole object is compared, so
    // one leftover key would fail.
    const Json budget = SyncRowFormat::toCloudSingletonRecord(Json{{"id", 1}, {"cloud_id", "x"}, {"is_dirty", 1}, {"amount", 500000}});
    EXPECT_EQ(budget, (Json{{"amount", 500000}, {"source_device", "desktop"}}));

    // By default a null deleted_at is sent as null, as in the incomes case above; with
    // DeletedAt::drop the key is left out.
    const auto dirtyPush = SyncRowFormat::toCloudRow(tableNamed("incomes"), Json{{"id", "i"}, {"deleted_at", nullptr}},
                                                     SyncRowFormat::DeletedAt::drop);
    EXPECT_FALSE(dirtyPush.row.contains("deleted_at"));
}

// The reverse of OutCase: a backend row, the local values it must give and the keys that must be
// gone afterwards.
struct InCase {
    const char* name;
    const char* table;
    Json cloud;
    Json wantLocal;
    QStringList wantAbsent;
};

// The local row gets a null deleted_at both when the backend row has none, as for the category,
// and when it holds a time, as for the expense. A deletion must therefore be read from the backend
// row, not from this result.
TEST(SyncRowFormatTest, BackendRowsComeBackInTheLocalForm) {
    // Zoned text moves to Seoul wall-clock time and loses its zone, so 00:30Z becomes 09:30. Text
    // without a zone is taken as local already and keeps its 09:30.
    test::ScopedTimeZone seoul("Asia/Seoul");
    const InCase cases[] = {
        {"category", "categories",
         Json{{"user_id", "u"}, {"cloud_id", "food"}, {"sort_order", 2}, {"is_default", true}, {"sync_version", 9}, {"is_dirty", 0}},
         Json{{"id", "food"}, {"sortOrder", 2}, {"isDefault", true}, {"deleted_at", nullptr}},
         {"cloud_id", "user_id", "sync_version", "is_dirty", "sort_order", "is_default"}},
        {"expense keeps cloud_id, drops the backend id, times back to local", "expenses",
         Json{{"id", 555}, {"cloud_id", "c-9"}, {"category_id", "food"}, {"original_text", "t"}, {"image_path", "r.jpg"},
              {"created_at", "2024-03-01T00:30:00.000Z"}, {"updated_at", "2024-03-01T09:30:00.000"}, {"deleted_at", "2024-03-01T00:00:00Z"}},
         Json{{"cloud_id", "c-9"}, {"categoryId", "food"}, {"originalText", "t"}, {"imagePath", "r.jpg"},
              {"created_at", "2024-03-01T09:30:00.000"}, {"updated_at", "2024-03-01T09:30:00.000"}, {"deleted_at", nullptr}},
         {"id", "category_id", "image_path"}},
        {"image paths from outside become bare names or nothing", "expenses",
         Json{{"cloud_id", "c"}, {"image_path", "../../etc/passwd"}}, Json{{"imagePath", "passwd"}}, {}},
        {"a dot path is refused", "expenses", Json{{"cloud_id", "c"}, {"image_path", "receipts/.."}}, Json{{"imagePath", nullptr}}, {}},
        {"attachment names likewise", "expense_attachments",
         Json{{"cloud_id", "a"}, {"file_name", "C:\\Users\\x\\photo.jpg"}}, Json{{"id", "a"}, {"file_name", "photo.jpg"}}, {}},
        {"single record keeps its columns", "budgets", Json{{"user_id", "u"}, {"amount", 3}, {"sync_version", 4}},
         Json{{"amount", 3}}, {"user_id", "id", "cloud_id"}},
    };
    for (const InCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json local = SyncRowFormat::fromCloudRow(tableNamed(c.table), c.cloud);
        for (auto it = c.wantLocal.begin(); it != c.wantLocal.end(); ++it) {
            // A refused image path is expected as a present null, which a missing key must not
            // pass for.
            ASSERT_TRUE(local.contains(it.key())) << it.key();
            EXPECT_EQ(local[it.key()], it.value()) << it.key();
        }
        // For budgets this also shows that no id is invented for a single record.
        for (const QString& key : c.wantAbsent) EXPECT_FALSE(local.contains(toStd(key))) << key.toStdString();
    }
}

TEST(SyncRowFormatTest, RoundTripAtUtcPlusNine) {
    test::ScopedTimeZone seoul("Asia/Seoul");
    // Both calls change the row in place, so the second starts from the first one's output and
    // must restore the exact starting text, milliseconds included.
    Json row{{"created_at", "2024-03-01T09:30:00.000"}};
    SyncRowFormat::normalizeTimestampsToUtc(row);
    EXPECT_EQ(row["created_at"], "2024-03-01T00:30:00.000Z");
    SyncRowFormat::normalizeTimestampsFromCloud(row);
    EXPECT_EQ(row["created_at"], "2024-03-01T09:30:00.000");

    // Empty text is neither a time to convert nor a null to remove, and the removal of null
    // timestamps spares deleted_at, so the row comes out as it went in.
    Json untouched{{"created_at", ""}, {"deleted_at", nullptr}};
    SyncRowFormat::normalizeTimestampsToUtc(untouched);
    SyncRowFormat::removeNullSystemTimestamps(untouched);
    EXPECT_EQ(untouched, (Json{{"created_at", ""}, {"deleted_at", nullptr}}));
}

// Both slash and backslash separate parts, and the last part is the answer: ..\..\b.jpg gives
// b.jpg. If that part is empty, as in dir/, or is a dot or two dots, it names no file and the
// answer is nullopt.
TEST(SyncRowFormatTest, BareFileNames) {
    const struct {
        QString input;
        std::optional<QString> want;
    } cases[] = {
        {"photo.jpg", QString("photo.jpg")}, {"/abs/receipts/a.jpg", QString("a.jpg")}, {"..\\..\\b.jpg", QString("b.jpg")},
        {"", std::nullopt},  {".", std::nullopt}, {"..", std::nullopt}, {"dir/", std::nullopt}, {"x/..", std::nullopt},
    };
    // Comparing optionals keeps "no usable name" apart from an empty string.
    for (const auto& c : cases) EXPECT_EQ(SyncRowFormat::bareFileName(c.input), c.want) << c.input.toStdString();
}

}  // namespace
}  // namespace quillet
