/*
 * Runs the expense image service against a development backend and checks what reaches the bucket,
 * the local database, the receipts folder and the analytics events. A test writes a receipt file
 * and an expense row, calls kick(), then reads the bucket through a storage object of its own, so
 * the service's word is not taken for it. In the other direction ensureOriginal() and
 * ensureThumb() bring missing files back. The image_uploaded_at column links both: while it is
 * NULL a row waits for upload, and a successful pass stamps it here and on the backend. Tests
 * steer the service through shared preferences and the pushSessionActive flag.
 */
#include "features/sync/data/expense_image_sync_service.h"

#include "models/expense_image_path_helper.h"
#include "features/sync/data/expense_image_cloud_storage.h"
#include "features/sync/data/local_data_owner.h"
#include "platform/backend/auth_client.h"
#include "platform/prefs/preferences.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/posthog_client.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// A photo whose left half is red and right half blue, so a turn shows.
QByteArray photoJpeg(int width, int height, int exifOrientation = 1) {
    // Orientation 1 means "as stored", so that case gets no Exif segment at all. For the others
    // only the tag is added and the pixels stay as drawn: with orientation 6 a 4000x3000 picture
    // is still 4000x3000 in the file, and a reader has to turn it.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    if (exifOrientation == 1) return jpeg;
    // An APP1 segment right after the start marker: "Exif", a big-endian TIFF
    // header and one directory entry, the orientation (0x0112, SHORT).
    const char exif[] = {'\xFF', '\xE1', 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
                         0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, char(exifOrientation), 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00};
    // The first two bytes are the JPEG start marker, which must stay in front of the segment. The
    // array holds zero bytes, so its size is passed explicitly; read as a C string it would end at
    // the first zero.
    return jpeg.left(2) + QByteArray(exif, sizeof(exif)) + jpeg.mid(2);
}

// Gives the size of the pixels as stored, because QImage does not apply an Exif orientation by
// itself. Bytes that cannot be decoded leave a null image and give 0x0, which fails a size
// comparison instead of crashing.
QSize sizeOf(const QByteArray& jpeg) {
    QImage image;
    image.loadFromData(jpeg);
    return image.size();
}

// Fixture that owns one service and everything it is built from. SetUp() creates the service last,
// since makeService() hands over the preferences, the client and the analytics that must exist by
// then.
class ExpenseImageSyncServiceTest : public SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        analyticsClient.init(QStringLiteral("device-1"));
        // Keeps a copy of each queued analytics record, so eventCount() can look at them without
        // any event being sent to a server.
        analyticsClient.setQueueObserver([this](const Json& record) { events.push_back(record); });
        preferences = std::make_shared<Preferences>(prefsDir.file(QStringLiteral("prefs.json")));
        cloud = std::make_unique<ExpenseImageCloudStorage>(*client);
        images = makeService();
    }
    void TearDown() override {
        // The service holds a raw client pointer and callbacks into this fixture, so it goes
        // before the base class takes its own state down.
        images.reset();
        SyncTestBase::TearDown();
    }

    // The database and the push session are passed as callbacks that read the fixture's members at
    // the time of the call. A test can therefore flip pushSessionActive after the service is built
    // and the next pass sees it.
    std::unique_ptr<ExpenseImageSyncService> makeService() {
        ExpenseImageSyncService::Dependencies dependencies;
        dependencies.client = client.get();
        dependencies.database = [this] { return db; };
        dependencies.preferences = preferences;
        dependencies.pushSessionActive = [this] { return pushSessionActive; };
        dependencies.analytics = &analytics;
        return std::make_unique<ExpenseImageSyncService>(std::move(dependencies));
    }

    QString receipts() const { return *ExpenseImagePathHelper::receiptsFolder(); }
    // Returns void because ASSERT_TRUE needs that. A failed open marks the test as failed but
    // leaves only this helper, so the caller runs on. The file closes when the helper returns,
    // which flushes the bytes before a pass looks for them.
    void writeReceipt(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(receipts());
        QFile file(receipts() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A synced expense with an image waiting for its upload, here and on the backend.
    qint64 addExpense(const QString& cloudId, const QString& imagePath) {
        // image_uploaded_at is left out of the insert and so stays NULL, which is what makes the
        // row a candidate for upload.
        db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, imagePath, cloud_id) VALUES ('Mart', 1000, 'food', 0, ?, ?)"),
                    {imagePath, cloudId});
        // The backend row carries the same cloud_id, so the pass has a row there to stamp as well.
        backend().writeRow(QStringLiteral("sync_expenses"), Json{{"user_id", toStd(userId)}, {"cloud_id", toStd(cloudId)}});
        return db->queryValue(QStringLiteral("SELECT id FROM expenses WHERE cloud_id = ?"), {cloudId}).toLongLong();
    }
    // The tests read an invalid QVariant as "not uploaded yet" and a valid one as the upload
    // stamp.
    QVariant localStamp(const QString& cloudId) {
        return db->queryValue(QStringLiteral("SELECT image_uploaded_at FROM expenses WHERE cloud_id = ?"), {cloudId});
    }
    // Without a group id this asks for the signed-in user's own object, with one for the group's.
    // An empty optional means that the object could not be fetched, which the tests take as
    // absent.
    std::optional<QByteArray> stored(const QString& cloudId, const QString& object, std::optional<QString> groupId = std::nullopt) {
        return await(cloud->downloadExpenseImage(cloudId, object, groupId));
    }
    // With an empty key only the event name counts; otherwise the named property must also equal
    // the value. A record that lacks the property yields an empty string and so does not match a
    // value such as "purged".
    int eventCount(const std::string& name, const std::string& key = {}, const std::string& value = {}) const {
        int count = 0;
        for (const Json& record : events) {
            if (record.value("event", std::string()) != name) continue;
            if (!key.empty() && record["properties"].value(key, std::string()) != value) continue;
            ++count;
        }
        return count;
    }
    // The tests use the PUT count as the number of upload requests and the GET count as the number
    // of downloads, to prove that a refused row caused no traffic.
    int storageRequests(const QByteArray& method) { return requests(method, QStringLiteral("/storage/v1/object")); }

    // The backend tables of the shared-ledger mirrors (the local ones come
    // with the file), with a bucket rule that lets members reach "g/<group>/...".
    void addSharedLedgerMirrors() {
        // Both tables are keyed by group and cloud id together and have no owner column, because a
        // row belongs to a group and not to one user. The access rule therefore asks only for a
        // signed-in user.
        for (const char* table : {"sync_shared_expenses", "sync_shared_expense_attachments"}) {
            backend().registerTable({.name = QString::fromLatin1(table),
                                     .primaryKey = {QStringLiteral("group_id"), QStringLiteral("cloud_id")},
                                     .ownerColumn = QString(),
                                     .accessRule = [](const QString& user, const Json&, devbackend::TableOperation) { return !user.isEmpty(); }});
        }
        // The rule looks at the first path segment only. For "g/group-1/..." that is "g", open to
        // any signed-in user; a path that starts with a user id is open to that user alone.
        backend().registerBucket({.name = ExpenseImageCloudStorage::bucket, .accessRule = [](const QString& user, const QString& path) {
                                      const QString first = path.section(QLatin1Char('/'), 0, 0);
                                      return !user.isEmpty() && (first == user || first == QLatin1String("g"));
                                  }});
    }
    // Needs addSharedLedgerMirrors() first, which registers the backend table written here. Mind
    // the order: the group id comes first in the parameters, but the cloud id comes first in the
    // SQL column list.
    void addSharedExpense(const QString& groupId, const QString& cloudId, const QString& imagePath) {
        db->execute(QStringLiteral("INSERT INTO shared_expenses (cloud_id, group_id, imagePath, shared_category_id, "
                                   "created_by_user_id, store, amount, date) VALUES (?, ?, ?, 'food', 'u', 'Mart', 1000, 0)"),
                    {cloudId, groupId, imagePath});
        backend().writeRow(QStringLiteral("sync_shared_expenses"), Json{{"group_id", toStd(groupId)}, {"cloud_id", toStd(cloudId)}});
    }

    TempDir prefsDir;
    std::shared_ptr<Preferences> preferences;
    PostHogClient analyticsClient{PostHogSettings{}};
    // Built from analyticsClient by reference, so it has to be declared after it.
    AnalyticsService analytics{analyticsClient};
    std::vector<Json> events;
    std::unique_ptr<ExpenseImageCloudStorage> cloud;
    // Read by the service through the callback from makeService(). False stands for a personal
    // push session that is off, which leaves only the shared tables to a pass.
    bool pushSessionActive = true;
    std::unique_ptr<ExpenseImageSyncService> images;
};

// The expected sizes follow from the longer side: at most 1600 for the original and 400 for the
// thumbnail. 4000x3000 shrinks by 0.4 to 1600x1200 and by 0.1 to 400x300. 1200x900 is below 1600,
// so the original is not enlarged. The turned photo is 3000x4000 once upright, hence 1200x1600 and
// 300x400.
TEST_F(ExpenseImageSyncServiceTest, UploadsAReducedUprightOriginalAndAThumbnail) {
    struct Case {
        const char* name;
        int width, height, orientation;
        QSize original, thumb;
    };
    const Case cases[] = {
        {"landscape camera photo", 4000, 3000, 1, {1600, 1200}, {400, 300}},
        {"small photo keeps its size", 1200, 900, 1, {1200, 900}, {400, 300}},
        {"turned by the camera", 4000, 3000, 6, {1200, 1600}, {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One id per case, used as cloud id and file name: "turned by the camera" becomes
        // "turned-by-the-camera". Rows of earlier cases are stamped by then and do not upload
        // again, so the event totals below stay at one per case.
        const QString cloudId = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        writeReceipt(cloudId + QStringLiteral(".jpg"), photoJpeg(c.width, c.height, c.orientation));
        addExpense(cloudId, cloudId + QStringLiteral(".jpg"));
        await(images->kick());

        const std::optional<QByteArray> original = stored(cloudId, QStringLiteral("original.jpg"));
        const std::optional<QByteArray> thumb = stored(cloudId, QStringLiteral("thumb.jpg"));
        ASSERT_TRUE(original && thumb);
        EXPECT_EQ(sizeOf(*original), c.original);
        EXPECT_EQ(sizeOf(*thumb), c.thumb);
        // The length 6 is given because the two zero bytes belong to the marker. Only the turned
        // photo had such a segment to lose; with its pixels already upright, a tag left behind
        // would make viewers turn it a second time.
        EXPECT_FALSE(original->contains(QByteArray("Exif\0\0", 6)));
        // Size alone would not tell a turn to the right from one to the left, so a pixel near the
        // top middle is probed, at (600, 10) for the 1200x1600 result. The limit of 200 instead of
        // 255 leaves room for JPEG loss.
        QImage upright;
        upright.loadFromData(*original);
        // Orientation 6 turns the red left half to the top.
        if (c.orientation == 6) EXPECT_GT(qRed(upright.pixel(upright.width() / 2, 10)), 200);
        // The stamp is text in UTC, marked by the closing Z, and the same text must stand in both
        // databases.
        const QString stamp = localStamp(cloudId).toString();
        EXPECT_TRUE(stamp.endsWith(QLatin1Char('Z'))) << stamp.toStdString();
        // back() relies on this case's row being the last one written to the backend table.
        const Json backendRow = backend().rows(QStringLiteral("sync_expenses")).back();
        EXPECT_EQ(jsonString(backendRow.value("image_uploaded_at", Json())), stamp);
    }
    // Three photos put six objects into the bucket, yet the event is reported once for each photo,
    // not for each object.
    EXPECT_EQ(eventCount("expense_image_uploaded", "compressor", toStd(ReceiptImageEncoder::kFallbackLabel)), 3);
    EXPECT_EQ(eventCount("expense_image_uploaded", "kind", "receipt"), 3);
}

// A walk keeps two counts: rows it examined and uploads it attempted. A row whose file is missing
// costs a row but no attempt, so such rows cannot use up the upload allowance of the pass.
TEST_F(ExpenseImageSyncServiceTest, APassKeepsToItsCaps) {
    // 25 rows whose files are not on this machine: all examined, none tried.
    for (int i = 0; i < 25; ++i) addExpense(QStringLiteral("gone-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("gone-%1.jpg").arg(i));
    await(images->kick());
    // expenses, the attachments, then the two shared-ledger mirrors (empty here)
    ASSERT_EQ(images->lastPassWalks().size(), 4u);
    // The four walks come in a fixed order that the indexes here depend on, with the personal
    // expenses at 0 and the shared tables after the personal ones.
    EXPECT_EQ(images->lastPassWalks()[2].rows, 0);
    EXPECT_EQ(images->lastPassWalks()[0].rows, 25);
    EXPECT_EQ(images->lastPassWalks()[0].attempts, 0);
    EXPECT_EQ(storageRequests("PUT"), 0);

    // 21 uploadable rows go 20 in the first pass and 1 in the next.
    db->execute(QStringLiteral("DELETE FROM expenses"));
    // The 25 earlier rows had to go first: they were not uploaded, so they would still be counted
    // among the NULL stamps below. 21 is one more than a pass attempts, which leaves exactly one
    // row over.
    for (int i = 0; i < 21; ++i) {
        const QString cloudId = QStringLiteral("up-%1").arg(i, 2, 10, QLatin1Char('0'));
        writeReceipt(cloudId + QStringLiteral(".jpg"), photoJpeg(16, 12));
        addExpense(cloudId, cloudId + QStringLiteral(".jpg"));
    }
    await(images->kick());
    EXPECT_EQ(images->lastPassWalks()[0].attempts, 20);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE image_uploaded_at IS NULL")).toInt(), 1);
    // Stamped rows are no longer candidates, so the second pass attempts just the one that was
    // left.
    await(images->kick());
    EXPECT_EQ(images->lastPassWalks()[0].attempts, 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE image_uploaded_at IS NULL")).toInt(), 0);
}

// Kicks that arrive during a run are merged: the first starts pass 1, and the other three together
// ask for one more, so the count is 2 and not 4. That extra pass picks up rows which changed after
// the first had gone by them.
TEST_F(ExpenseImageSyncServiceTest, KicksDuringARunAddOnePass) {
    writeReceipt(QStringLiteral("a.jpg"), photoJpeg(16, 12));
    addExpense(QStringLiteral("a"), QStringLiteral("a.jpg"));
    // The task is deliberately not awaited here. The run has to be still going when the next three
    // kicks arrive.
    auto first = images->kick();
    EXPECT_TRUE(images->isRunning());
    auto second = images->kick();
    auto third = images->kick();
    auto fourth = images->kick();
    // Waiting for the last kick is enough, as the run that serves it has ended by then.
    await(std::move(fourth));
    EXPECT_FALSE(images->isRunning());
    EXPECT_EQ(images->passCount(), 2);
}

// One personal and one shared image both wait from the start, so each step shows which of them the
// current state lets through.
TEST_F(ExpenseImageSyncServiceTest, WhatAPassMayWalk) {
    addSharedLedgerMirrors();
    writeReceipt(QStringLiteral("mine.jpg"), photoJpeg(16, 12));
    writeReceipt(QStringLiteral("ours.jpg"), photoJpeg(16, 12));
    addExpense(QStringLiteral("mine"), QStringLiteral("mine.jpg"));
    addSharedExpense(QStringLiteral("group-1"), QStringLiteral("ours"), QStringLiteral("ours.jpg"));

    // The merge decision of the first login is open: nothing at all.
    preferences->setBool(QStringLiteral("first_login_merge_pending"), true);
    await(images->kick());
    // An empty list means that no table was walked at all, which is stricter than walks that found
    // nothing to do.
    EXPECT_TRUE(images->lastPassWalks().empty());
    EXPECT_EQ(storageRequests("PUT"), 0);

    // Without the personal push session only the shared tables are walked.
    preferences->setBool(QStringLiteral("first_login_merge_pending"), false);
    pushSessionActive = false;
    await(images->kick());
    // The personal tables are left out entirely and not listed as empty walks, so the shared
    // tables move up to indexes 0 and 1.
    ASSERT_EQ(images->lastPassWalks().size(), 2u);
    EXPECT_EQ(images->lastPassWalks()[0].table, QStringLiteral("shared_expenses"));
    EXPECT_EQ(images->lastPassWalks()[1].table, QStringLiteral("shared_expense_attachments"));
    // The shared image lies under its group and is stamped in its own table, while the personal
    // one has neither an object nor a stamp and can still go out later.
    EXPECT_TRUE(stored(QStringLiteral("ours"), QStringLiteral("original.jpg"), QStringLiteral("group-1")));
    EXPECT_FALSE(stored(QStringLiteral("mine"), QStringLiteral("original.jpg")));
    EXPECT_FALSE(localStamp(QStringLiteral("mine")).isValid());
    EXPECT_TRUE(db->queryValue(QStringLiteral("SELECT image_uploaded_at FROM shared_expenses WHERE cloud_id = 'ours'")).isValid());
}

// The push session stays active throughout, so the recorded owner of the local data is the only
// thing that changes between the two passes.
TEST_F(ExpenseImageSyncServiceTest, PersonalImagesLeaveOnlyForTheAccountThatOwnsTheRows) {
    addSharedLedgerMirrors();
    writeReceipt(QStringLiteral("mine.jpg"), photoJpeg(16, 12));
    addExpense(QStringLiteral("mine"), QStringLiteral("mine.jpg"));

    // The local rows belong to another account: only the shared tables.
    LocalDataOwner::record(*preferences, db.get(), QStringLiteral("another-account"));
    await(images->kick());
    ASSERT_EQ(images->lastPassWalks().size(), 2u);
    EXPECT_EQ(images->lastPassWalks()[0].table, QStringLiteral("shared_expenses"));
    // Skipping must leave the stamp empty too. A stamped row would not be tried again once the
    // right account is signed in.
    EXPECT_FALSE(stored(QStringLiteral("mine"), QStringLiteral("original.jpg")));
    EXPECT_FALSE(localStamp(QStringLiteral("mine")).isValid());

    // Once they are the signed-in account's, they upload.
    LocalDataOwner::record(*preferences, db.get(), client->auth().currentUser()->id);
    // The row itself was not touched in between; changing the recorded owner is enough for the
    // next pass to take it.
    await(images->kick());
    EXPECT_TRUE(stored(QStringLiteral("mine"), QStringLiteral("original.jpg")));
}

TEST_F(ExpenseImageSyncServiceTest, HostileRowsTouchNeitherDiskNorBucket) {
    addSharedLedgerMirrors();
    // A real file outside the receipts folder, and one inside it.
    TempDir outside;
    // A real, decodable photo, so that the row naming it is refused for its location and not
    // because the file is missing or broken.
    QFile secret(outside.file(QStringLiteral("secret.jpg")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(photoJpeg(16, 12));
    secret.close();
    writeReceipt(QStringLiteral("fine.jpg"), photoJpeg(16, 12));

    // Each of the four rows has one unusable part: an absolute path outside the folder, a group id
    // with slashes, a cloud id with a slash, and a path ending in "..". The second and third name
    // a file that does exist, so only their ids can be the reason for the refusal.
    addSharedExpense(QStringLiteral("group-1"), QStringLiteral("peer-path"), secret.fileName());
    addSharedExpense(QStringLiteral("a/../b"), QStringLiteral("bad-group"), QStringLiteral("fine.jpg"));
    addSharedExpense(QStringLiteral("group-1"), QStringLiteral("x/y"), QStringLiteral("fine.jpg"));
    addSharedExpense(QStringLiteral("group-1"), QStringLiteral("dots"), QStringLiteral("thumbs/.."));
    pushSessionActive = false;  // the shared tables come first
    await(images->kick());
    // All four rows are examined and none becomes an attempt, so they are turned down before any
    // request is made.
    EXPECT_EQ(images->lastPassWalks()[0].rows, 4);
    EXPECT_EQ(images->lastPassWalks()[0].attempts, 0);
    EXPECT_EQ(storageRequests("PUT"), 0);

    // Request count and folder listing are taken first, so that the restore calls below can be
    // shown to leave both unchanged.
    const int before = storageRequests("GET");
    const QStringList foldersBefore = QDir(receipts()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // An upload time says that the bucket should have the image. Without it a call could fail as
    // "not uploaded" and the bad path or id would not be what is tested.
    const Instant uploaded = Instant::fromDateTime(QDateTime::currentDateTimeUtc());
    struct Case {
        const char* name;
        std::optional<QString> cloudId, groupId, value;
    };
    const Case cases[] = {
        {"peer's absolute path", QStringLiteral("c1"), QStringLiteral("group-1"), outside.file(QStringLiteral("other.jpg"))},
        {"a dot folder", QStringLiteral("c1"), std::nullopt, QStringLiteral("thumbs/..")},
        {"an id with a slash", QStringLiteral("../c1"), std::nullopt, QStringLiteral("r.jpg")},
        {"a group with a slash", QStringLiteral("c1"), QStringLiteral("g/../x"), QStringLiteral("r.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments after the ids are the purge time, the upload time and the stored image
        // path. Both calls are checked because the original and the thumbnail are written to
        // different places.
        EXPECT_FALSE(await(images->ensureOriginal(c.cloudId, c.groupId, std::nullopt, uploaded, c.value)));
        EXPECT_FALSE(await(images->ensureThumb(c.cloudId, c.groupId, std::nullopt, uploaded, c.value)));
    }
    EXPECT_EQ(storageRequests("GET"), before);
    EXPECT_EQ(QDir(receipts()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), foldersBefore);
    EXPECT_FALSE(QFile::exists(outside.file(QStringLiteral("other.jpg"))));
    // A peer's path to a file here is never shown; the user's own photo never
    // copied in is, read-only.
    EXPECT_FALSE(await(images->ensureOriginal(QStringLiteral("c1"), QStringLiteral("group-1"), std::nullopt, uploaded, secret.fileName())));
    // Differs from the call above only in having no group id. The path comes back as it was
    // stored, and no copy is made in the receipts folder.
    EXPECT_EQ(await(images->ensureOriginal(QStringLiteral("c1"), std::nullopt, std::nullopt, uploaded, secret.fileName())), secret.fileName());
}

// The bucket is filled directly, without a pass: c1 has both objects, c2 has only the original,
// and c3 to c5 have nothing. Each id then leads to a different outcome.
TEST_F(ExpenseImageSyncServiceTest, RestoresMissingFilesFromTheBucket) {
    const QByteArray original = photoJpeg(40, 30);
    const QByteArray thumb = photoJpeg(8, 6);
    ASSERT_TRUE(await(cloud->uploadExpenseImage(QStringLiteral("c1"), QStringLiteral("original.jpg"), original)));
    ASSERT_TRUE(await(cloud->uploadExpenseImage(QStringLiteral("c1"), QStringLiteral("thumb.jpg"), thumb)));
    ASSERT_TRUE(await(cloud->uploadExpenseImage(QStringLiteral("c2"), QStringLiteral("original.jpg"), original)));
    const Instant uploaded = Instant::fromDateTime(QDateTime::currentDateTimeUtc());

    // The thumbnail comes from its own object, cached under "thumbs".
    const std::optional<QString> cachedThumb = await(images->ensureThumb(QStringLiteral("c1"), std::nullopt, std::nullopt, uploaded,
                                                                         QStringLiteral("receipt_1_2.jpg")));
    // The thumbnail keeps the receipt's file name and differs only by folder, so it cannot be
    // mistaken for the full image.
    EXPECT_EQ(cachedThumb, receipts() + QStringLiteral("/thumbs/receipt_1_2.jpg"));
    // The full image, stored by another machine's absolute path, lands here.
    const std::optional<QString> restored =
        await(images->ensureOriginal(QStringLiteral("c1"), std::nullopt, std::nullopt, uploaded,
                                     QStringLiteral("C:\\Users\\a\\AppData\\Roaming\\x\\receipts\\receipt_1_2.jpg")));
    // Only the last part of the stored path is kept, and backslashes count as separators on every
    // platform: the Windows path ends in receipt_1_2.jpg, and that name is placed in this
    // machine's folder.
    ASSERT_EQ(restored, receipts() + QStringLiteral("/receipt_1_2.jpg"));
    QFile file(*restored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the stored object; a restore does not encode the picture again.
    EXPECT_EQ(file.readAll(), original);
    // The thumbnail fetched before this one left no "restored" event, so the count is 1 and not 2.
    EXPECT_EQ(eventCount("expense_image_restore", "result", "restored"), 1);
    // Once here, the file is given without asking the bucket.
    const int gets = storageRequests("GET");
    // With the full image on disk ensureThumb() returns that file, even though a cached thumbnail
    // exists as well.
    EXPECT_EQ(await(images->ensureThumb(QStringLiteral("c1"), std::nullopt, std::nullopt, uploaded, QStringLiteral("receipt_1_2.jpg"))),
              restored);
    EXPECT_EQ(storageRequests("GET"), gets);

    // No thumbnail stored: the original stands in, and nothing is reported.
    EXPECT_EQ(await(images->ensureThumb(QStringLiteral("c2"), std::nullopt, std::nullopt, uploaded, QStringLiteral("two.jpg"))),
              receipts() + QStringLiteral("/two.jpg"));
    EXPECT_EQ(eventCount("expense_image_restore"), 1);

    // A purged image is reported once, however often it is asked for.
    const Instant purged = uploaded;
    // The third argument now carries a purge time, and that decides the result although an upload
    // time is also given.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(await(images->ensureOriginal(QStringLiteral("c3"), std::nullopt, purged, uploaded, QStringLiteral("three.jpg"))));
    EXPECT_EQ(eventCount("expense_image_restore", "result", "purged"), 1);
    // No upload time gives "not_uploaded". The next call has one but finds no object in the
    // bucket, which gives "download_failed".
    EXPECT_FALSE(await(images->ensureOriginal(QStringLiteral("c4"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("four.jpg"))));
    EXPECT_EQ(eventCount("expense_image_restore", "result", "not_uploaded"), 1);
    EXPECT_FALSE(await(images->ensureOriginal(QStringLiteral("c5"), std::nullopt, std::nullopt, uploaded, QStringLiteral("five.jpg"))));
    EXPECT_EQ(eventCount("expense_image_restore", "result", "download_failed"), 1);
}

// Walks one image through its life: uploaded, removed, replaced and deleted. The receipt file
// stays on disk all the time, which is what gives the replacement something to upload.
TEST_F(ExpenseImageSyncServiceTest, RemovingAndReplacingClearTheBucketAndMarkers) {
    writeReceipt(QStringLiteral("r.jpg"), photoJpeg(16, 12));
    addExpense(QStringLiteral("c1"), QStringLiteral("r.jpg"));
    await(images->kick());
    ASSERT_TRUE(stored(QStringLiteral("c1"), QStringLiteral("original.jpg")));

    await(images->removeCloudImage(QStringLiteral("c1")));
    EXPECT_FALSE(stored(QStringLiteral("c1"), QStringLiteral("original.jpg")));
    EXPECT_FALSE(stored(QStringLiteral("c1"), QStringLiteral("thumb.jpg")));
    // Removing takes away both objects and the backend stamp, so other devices are not told of an
    // image that is gone. A missing key would also read as null here.
    EXPECT_TRUE(backend().rows(QStringLiteral("sync_expenses")).back().value("image_uploaded_at", Json()).is_null());

    // The store clears the local marker of a changed image and asks for a replacement.
    db->execute(QStringLiteral("UPDATE expenses SET image_uploaded_at = NULL WHERE cloud_id = 'c1'"));
    // When the awaited call returns, the upload is complete and the local row is stamped again; no
    // separate kick() is needed.
    await(images->replaceCloudImage(QStringLiteral("c1")));
    EXPECT_TRUE(stored(QStringLiteral("c1"), QStringLiteral("original.jpg")));
    EXPECT_TRUE(localStamp(QStringLiteral("c1")).isValid());

    await(images->deleteCloudImage(QStringLiteral("c1")));
    EXPECT_FALSE(stored(QStringLiteral("c1"), QStringLiteral("original.jpg")));
    EXPECT_FALSE(stored(QStringLiteral("c1"), QStringLiteral("thumb.jpg")));
}

TEST_F(ExpenseImageSyncServiceTest, AFailedUploadSendsNoThumbnailAndLeavesTheRowForLater) {
    writeReceipt(QStringLiteral("r.jpg"), photoJpeg(16, 12));
    addExpense(QStringLiteral("c1"), QStringLiteral("r.jpg"));
    // Makes each PUT to the storage path fail with status 500 until the fault is removed by the id
    // kept here.
    const int fault = backend().faults().inject({.kind = devbackend::FaultKind::serverError, .method = "PUT",
                                                 .pathPrefix = QStringLiteral("/storage/v1/object"), .status = 500});
    await(images->kick());
    EXPECT_EQ(images->lastPassWalks()[0].attempts, 1);
    // One PUT, not two: after the original fails the thumbnail is not sent, and the same pass does
    // not try again. The stamp stays empty, so the row remains a candidate for the next kick.
    EXPECT_EQ(storageRequests("PUT"), 1);
    EXPECT_FALSE(localStamp(QStringLiteral("c1")).isValid());
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("upload_failed")), 1);

    backend().faults().remove(fault);
    // Nothing is reset by hand; the empty stamp alone brings the row back into the pass.
    await(images->kick());
    EXPECT_TRUE(localStamp(QStringLiteral("c1")).isValid());
}

}  // namespace
}  // namespace quillet::test
