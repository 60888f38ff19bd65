/*
 * Checks how the batch queue keeps its in-memory list and the batch_receipt_queue table in step,
 * and how a freshly analysed item is merged into a queued one that shows the same payment. Most
 * tests queue analysed items together with a pending one, then hand in its analysed form through
 * updateItemAndCheckMatching, which starts the comparison. Results are read from the notifier's
 * state and by SQL, while analytics events and log lines show steps that leave no trace there,
 * such as how many candidates were compared. A repository whose writes can be stalled on a fake
 * clock lets a test act in the middle of a merge.
 */
#include "features/batch/presentation/batch_queue_notifier.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/batch/data/batch_queue_repository.h"
#include "models/expense_image_path_helper.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// The real repository, whose updates of some items wait on the fake clock,
// so that a test can act while a merge is under way.
class HeldBackRepository : public BatchQueueRepository {
public:
    using BatchQueueRepository::BatchQueueRepository;
    // Looked up at the start of an update, so a test fills it after queuing its items and just
    // before the merge it wants to stall.
    QSet<QString> heldIds;
    // The item is taken by value, so the coroutine still owns it after the wait. A held write
    // stays suspended until the test advances the clock by 100.
    QCoro::Task<void> update(BatchImageItem item) override {
        if (heldIds.contains(item.id)) co_await delay(100);
        co_await BatchQueueRepository::update(std::move(item));
    }
};

// Base time that captures are shifted from: -25 seconds gives 14:22:05, still within the minute
// 14:22 that one of the merge cases relies on.
const QDateTime kCaptured(QDate(2025, 3, 10), QTime(14, 22, 30));

// The defaults describe one completed gallery payment, so two captures that differ only in id
// match each other. A test names just the fields that should set an item apart.
struct Capture {
    QString id;
    double amount = 5600;
    QString store = QStringLiteral("가나마트");
    std::optional<QString> time;
    PaymentSourceType source = PaymentSourceType::gallery;
    std::optional<QString> app;
    int secondsFromBase = 0;
    BatchImageStatus status = BatchImageStatus::completed;
    QList<LinkedSource> linked;
    // False leaves parsedData null whatever the status, so an item can be completed and still have
    // nothing to compare.
    bool parsed = true;
};

// The OCR text and date are the same for all items, even those with an amount of 12000. Tests that
// need different payments therefore vary the amount and store in the parsed data.
BatchImageItem itemOf(const Capture& c) {
    std::shared_ptr<ParsedExpenseData> data;
    if (c.parsed) {
        data = std::make_shared<ParsedExpenseData>();
        data->store = c.store;
        data->amount = c.amount;
        data->category = QStringLiteral("식비");
        data->date = QStringLiteral("2025-03-10");
        data->time = c.time;
    }
    return BatchImageItem{.id = c.id, .capturedAt = kCaptured.addSecs(c.secondsFromBase), .status = c.status,
                          .parsedData = data, .ocrText = QStringLiteral("가맹점 결제 5,600원"), .sourceType = c.source,
                          .notificationAppName = c.app, .linkedSources = c.linked};
}

// Keeps the id, so that the full item handed in later updates this same queue entry.
BatchImageItem pending(const BatchImageItem& item) {
    return item.copyWith({.status = BatchImageStatus::pending, .parsedData = nullptr});
}

class BatchQueueNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { database = awaitTask(ExpenseDatabase::instance().database()); }

    // Sorted by id and not by queue position. It can be compared with the same list as stateIds
    // only where items were queued in alphabetical order.
    QStringList rowIds() {
        QStringList ids;
        for (const Row& row : database->query("SELECT id FROM batch_receipt_queue ORDER BY id")) ids << row.value("id").toString();
        return ids;
    }
    QStringList stateIds() const {
        QStringList ids;
        for (const BatchImageItem& item : notifier.state()) ids << item.id;
        return ids;
    }
    // Queues the captures as they are and `incoming` as not yet analysed.
    void queue(const QList<BatchImageItem>& existing, const BatchImageItem& incoming) {
        // Everything goes in with one call and the incoming item comes last. Adding compares
        // nothing, even if two existing captures would match, so the events counted afterwards
        // belong to the update that follows.
        QList<BatchImageItem> items = existing;
        items.append(pending(incoming));
        awaitTask(notifier.addItems(items));
    }

    // Members are built from top to bottom and destroyed in reverse, so the environment and the
    // clock are in place before the repository and the notifier, and outlast them.
    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(15, 0))};
    std::shared_ptr<Database> database;
    std::shared_ptr<HeldBackRepository> repository = std::make_shared<HeldBackRepository>(ExpenseDatabase::instance());
    BatchQueueNotifier notifier{repository};
};

// Each task is awaited before its checks, so both the list and the table must show the change by
// the time the task ends.
TEST_F(BatchQueueNotifierTest, EveryChangeIsPublishedThenWritten) {
    int published = 0;
    QObject::connect(&notifier, &BatchQueueNotifier::stateChanged, [&] { ++published; });
    const BatchImageItem a = pending(itemOf({.id = "a"}));
    const BatchImageItem b = pending(itemOf({.id = "b"}));
    const BatchImageItem c = pending(itemOf({.id = "c"}));
    awaitTask(notifier.addItems({a, b, c}));
    EXPECT_EQ(stateIds(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(rowIds(), QStringList({"a", "b", "c"}));

    awaitTask(notifier.updateItem(b.copyWith({.status = BatchImageStatus::analyzing})));
    EXPECT_EQ(notifier.state()[1].status, BatchImageStatus::analyzing);
    EXPECT_EQ(database->queryValue("SELECT status FROM batch_receipt_queue WHERE id = 'b'").toString(), "analyzing");
    // An update for an id that is not queued must not add it.
    awaitTask(notifier.updateItem(pending(itemOf({.id = "gone"}))));
    EXPECT_EQ(stateIds(), QStringList({"a", "b", "c"}));

    awaitTask(notifier.removeItem("a"));
    awaitTask(notifier.removeItems({"b", "c"}));
    EXPECT_TRUE(notifier.state().isEmpty());
    EXPECT_TRUE(rowIds().isEmpty());
    // One signal per call, not per item: the add of three, two updates, one single removal and one
    // removal of two make 5. The update for the unknown id counts although it changed no entry.
    EXPECT_EQ(published, 5);
}

// Two ways for a check to end before any comparison: the item is no longer queued, or its analysis
// gave no data. In the second case the update itself is still written, as the failed status in the
// table shows.
TEST_F(BatchQueueNotifierTest, OnlyQueuedAnalysedItemsAreCompared) {
    RecordedAnalytics analytics;
    LogCapture logs;
    awaitTask(notifier.addItems({itemOf({.id = "a"})}));
    // Apart from its id this item equals a, so a comparison would have merged them. The unchanged
    // row list shows that it was not inserted either.
    awaitTask(notifier.updateItemAndCheckMatching(itemOf({.id = "gone"})));
    EXPECT_TRUE(logs.contains("[BatchQueue]   Item no longer in queue, skipping"));
    EXPECT_EQ(rowIds(), QStringList({"a"}));

    awaitTask(notifier.addItems({pending(itemOf({.id = "b"}))}));
    awaitTask(notifier.updateItemAndCheckMatching(itemOf({.id = "b", .status = BatchImageStatus::failed, .parsed = false})));
    EXPECT_TRUE(logs.contains("[BatchQueue]   No parsedData, skipping match check"));
    EXPECT_EQ(database->queryValue("SELECT status FROM batch_receipt_queue WHERE id = 'b'").toString(), "failed");
    EXPECT_EQ(analytics.count("match_check_performed"), 0);
}

// Each case queues its existing items, hands in the analysed incoming one and names the item that
// should absorb it, together with the store that should remain.
TEST_F(BatchQueueNotifierTest, MergeRules) {
    const auto notification = [](QString id, QString app, int seconds, QString store = QStringLiteral("가나마트"),
                                 std::optional<QString> time = std::nullopt) {
        return itemOf({.id = id, .store = store, .time = time, .source = PaymentSourceType::autoNotification, .app = app,
                       .secondsFromBase = seconds});
    };
    struct Case {
        const char* name;
        QList<BatchImageItem> existing;
        BatchImageItem incoming;
        QString survivor;  // empty: no merge
        // Expected match_check_performed events. Candidates ruled out beforehand add none: 25
        // seconds apart, another app's item is compared when the store, spaces aside, and the
        // minute agree (1), and skipped when the stores differ (0).
        int comparisons;
        QString keptStore;
    };
    // A plain match ends the search, hence 1 comparison with two matching candidates. A cross-app
    // match is only held as the best so far, hence 2 before g wins. For the closest capture the
    // distances are 15, 5 and 10 seconds, so x2 is chosen after all 3 were compared. In the tie
    // both lie 5 seconds away and x1 stays. In the store cases the names differ by one space, and
    // the longer spelling is kept on whichever side it stands.
    const Case cases[] = {
        {"the later capture with the longer store joins the earlier one",
         {itemOf({.id = "a", .store = "스타벅스강남점"})}, itemOf({.id = "n", .store = "스타벅스 강남점"}), "a", 1, "스타벅스 강남점"},
        {"the existing store stays when it is the longer one",
         {itemOf({.id = "a", .store = "가나마트 역삼"})}, itemOf({.id = "n", .store = "가나마트역삼"}), "a", 1, "가나마트 역삼"},
        {"a plain match goes to the first candidate at once",
         {itemOf({.id = "a"}), itemOf({.id = "b"})}, itemOf({.id = "n"}), "a", 1, "가나마트"},
        {"a plain match wins over a cross-app match seen before it",
         {notification("x", "Toss", 1), itemOf({.id = "g"})}, notification("n", "KB Pay", 0), "g", 2, "가나마트"},
        {"cross-app notifications merge into the closest capture",
         {notification("x1", "Toss", -15), notification("x2", "Samsung", 5), notification("x3", "Naver", -10)},
         notification("n", "KB Pay", 0), "x2", 3, "가나마트"},
        {"a tie in capture time goes to the earlier item",
         {notification("x1", "Toss", -5), notification("x2", "Samsung", 5)}, notification("n", "KB Pay", 0), "x1", 2, "가나마트"},
        {"the same app is never compared", {notification("x", "KB Pay", -5)}, notification("n", "KB Pay", 0), "", 0, ""},
        {"an app already in the group is never compared",
         {itemOf({.id = "x", .source = PaymentSourceType::autoNotification, .app = "Toss",
                  .linked = {LinkedSource{.sourceType = PaymentSourceType::autoNotification, .appName = QStringLiteral("KB Pay")}}})},
         notification("n", "KB Pay", 0), "", 0, ""},
        {"other apps 25 s apart with other stores are skipped",
         {notification("x", "Toss", -25, "가나마트")}, notification("n", "KB Pay", 0, "다라슈퍼"), "", 0, ""},
        {"other apps 25 s apart with one store and minute are compared",
         {notification("x", "Toss", -25, "가나 마트", "14:22")}, notification("n", "KB Pay", 0, "가나마트", "14:22"), "x", 1,
         "가나 마트"},
        {"items not completed or not analysed are never compared",
         {itemOf({.id = "p", .status = BatchImageStatus::pending}), itemOf({.id = "f", .status = BatchImageStatus::failed}),
          itemOf({.id = "q", .parsed = false})},
         itemOf({.id = "n"}), "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so that the counts start from zero.
        RecordedAnalytics analytics;
        database->execute("DELETE FROM batch_receipt_queue");
        // Loops over a copy, because removeItem changes the list that state() returns.
        for (const BatchImageItem& item : QList<BatchImageItem>(notifier.state())) awaitTask(notifier.removeItem(item.id));
        queue(c.existing, c.incoming);

        awaitTask(notifier.updateItemAndCheckMatching(c.incoming));
        EXPECT_EQ(analytics.count("match_check_performed"), c.comparisons);
        // Must be false whether or not a merge took place; otherwise the check of the next case
        // would be deferred.
        EXPECT_FALSE(notifier.isMergeInProgress());
        if (c.survivor.isEmpty()) {
            EXPECT_TRUE(stateIds().contains("n"));
            EXPECT_EQ(analytics.count("ai_recognition_decision"), 0);
            continue;
        }
        EXPECT_FALSE(stateIds().contains("n"));
        EXPECT_FALSE(rowIds().contains("n"));
        const std::optional<BatchImageItem> survivor = notifier.itemById(c.survivor);
        // Fatal, because the lines below dereference the survivor and index its first link.
        ASSERT_TRUE(survivor);
        ASSERT_EQ(survivor->linkedSources.size(), 1);
        // The absorbed item lives on as a linked source that carries its own capture time and app
        // name.
        EXPECT_EQ(survivor->linkedSources[0].capturedAt, c.incoming.capturedAt);
        EXPECT_EQ(survivor->linkedSources[0].appName, c.incoming.notificationAppName);
        EXPECT_EQ(survivor->parsedData->store, c.keptStore);
        EXPECT_EQ(database->queryValue("SELECT parsed_store FROM batch_receipt_queue WHERE id = ?", {c.survivor}).toString(),
                  c.keptStore);
        const auto decisions = analytics.named("ai_recognition_decision");
        ASSERT_EQ(decisions.size(), 1u);
        // The decision is traced under the id of the absorbed item, not the survivor's.
        EXPECT_EQ(decisions[0]["trace_id"], "n");
        EXPECT_EQ(decisions[0]["decision"], "merged_duplicate");
        EXPECT_EQ(decisions[0]["action_source"], "auto_match");
        // The survivor and its one linked source make 2.
        EXPECT_EQ(decisions[0]["merge_count"], 2);
    }
}

// Stalls the merge of b into a, then delivers c, which matches d. The check of c must wait, run a
// single time although it came twice, and then merge normally.
TEST_F(BatchQueueNotifierTest, ACheckArrivingDuringAMergeRunsAfterItOnce) {
    LogCapture logs;
    const BatchImageItem a = itemOf({.id = "a"});
    const BatchImageItem b = itemOf({.id = "b"});
    // Another amount and store keep c and d out of the merge between a and b.
    const BatchImageItem c = itemOf({.id = "c", .amount = 12000, .store = "다라슈퍼"});
    const BatchImageItem d = itemOf({.id = "d", .amount = 12000, .store = "다라슈퍼"});
    awaitTask(notifier.addItems({a, pending(b), pending(c), d}));
    // Only the survivor's write is held. The update of b goes through, so the call gets as far as
    // the merge before it stops.
    repository->heldIds = {"a"};

    auto merging = startTask(notifier.updateItemAndCheckMatching(b));
    ASSERT_TRUE(notifier.isMergeInProgress());
    // Both calls return while the merge is still held: a deferred check is noted, not waited for.
    // Otherwise this line would block, as the clock moves only further down.
    awaitTask(notifier.updateItemAndCheckMatching(c));
    awaitTask(notifier.updateItemAndCheckMatching(c));
    EXPECT_EQ(logs.count("[BatchQueue]   Merge in progress, queuing match check for later: c"), 2);
    EXPECT_EQ(stateIds(), QStringList({"a", "b", "c", "d"}));  // the merge waits on its write; c waits on the merge

    clock.advance(100);
    ASSERT_TRUE(processEventsUntil([&] { return merging->done; }));
    ASSERT_FALSE(merging->error);
    // Two requests were logged as queued, but the repeated id leaves one check to process.
    EXPECT_EQ(logs.count("[BatchQueue] Processing 1 pending match checks"), 1);
    EXPECT_EQ(logs.count("[BatchQueue]   Re-checking match for c"), 1);
    EXPECT_EQ(stateIds(), QStringList({"a", "d"}));
    EXPECT_EQ(rowIds(), QStringList({"a", "d"}));
    EXPECT_EQ(notifier.itemById("d")->linkedSources.size(), 1);
}

// A merge that ends in an error must clear its flag, still run the check that waited for it, and
// leave later checks undeferred.
TEST_F(BatchQueueNotifierTest, AWriteFailingInAMergeLeavesTheQueueUsable) {
    LogCapture logs;
    awaitTask(notifier.addItems({itemOf({.id = "a"}), pending(itemOf({.id = "b"})),
                                 pending(itemOf({.id = "c", .amount = 12000, .store = "다라슈퍼"})),
                                 itemOf({.id = "d", .amount = 12000, .store = "다라슈퍼"}),
                                 pending(itemOf({.id = "e", .amount = 12000, .store = "다라슈퍼"}))}));
    // The row of b cannot be deleted: the merge fails at its last write.
    database->exec("CREATE TRIGGER keep_b BEFORE DELETE ON batch_receipt_queue WHEN OLD.id = 'b' "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    repository->heldIds = {"a"};

    // Started without awaiting, so that the exception is kept in merging->error and the test can
    // go on while the merge is held.
    auto merging = startTask(notifier.updateItemAndCheckMatching(itemOf({.id = "b"})));
    awaitTask(notifier.updateItemAndCheckMatching(itemOf({.id = "c", .amount = 12000, .store = "다라슈퍼"})));
    clock.advance(100);
    ASSERT_TRUE(processEventsUntil([&] { return merging->done; }));
    ASSERT_TRUE(merging->error);
    EXPECT_THROW(std::rethrow_exception(merging->error), std::exception);
    EXPECT_FALSE(notifier.isMergeInProgress());
    // The check that waited for the failed merge still ran.
    EXPECT_EQ(logs.count("[BatchQueue]   Re-checking match for c"), 1);
    EXPECT_FALSE(stateIds().contains("c"));

    // And later checks run at once, not deferred behind a merge that ended.
    awaitTask(notifier.updateItemAndCheckMatching(itemOf({.id = "e", .amount = 12000, .store = "다라슈퍼"})));
    EXPECT_EQ(logs.count("queuing match check for later: e"), 0);
    // One link from c and one from e.
    EXPECT_EQ(notifier.itemById("d")->linkedSources.size(), 2);
    // b has left the list although the trigger kept its row, because the list is changed before
    // the write that fails.
    EXPECT_EQ(stateIds(), QStringList({"a", "d"}));
}

// A picture is deleted with its absorbed item when two conditions hold: it came from the camera
// and lies in the receipts folder. The second and third case each break one of them.
TEST_F(BatchQueueNotifierTest, AMergedCameraCaptureIsDeletedOnlyInsideTheReceiptsFolder) {
    TempDir support;
    TempDir elsewhere;
    const QString receipts = support.path() + "/receipts";
    ASSERT_TRUE(QDir().mkpath(receipts));
    ExpenseImagePathHelper::setReceiptsFolder(receipts);
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. The
    // file is closed when the QFile goes out of scope, before the path is used.
    const auto fileAt = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        return path;
    };
    const QString inside = fileAt(receipts + "/receipt_1.jpg");
    const QString outside = fileAt(elsewhere.path() + "/receipt_2.jpg");
    const QString gallery = fileAt(receipts + "/receipt_3.jpg");
    struct Case {
        QString path;
        PaymentSourceType source;
        bool deleted;
    };
    const Case cases[] = {
        {inside, PaymentSourceType::camera, true},
        {outside, PaymentSourceType::camera, false},
        {gallery, PaymentSourceType::gallery, false},
    };
    for (const Case& c : cases) {
        BatchImageItem incoming = itemOf({.id = "n", .source = c.source});
        incoming.imagePath = c.path;
        // Empties the queue, so that the survivor of the previous case, with its link, cannot take
        // part in this one.
        for (const BatchImageItem& item : QList<BatchImageItem>(notifier.state())) awaitTask(notifier.removeItem(item.id));
        queue({itemOf({.id = "a"})}, incoming);
        awaitTask(notifier.updateItemAndCheckMatching(incoming));
        EXPECT_FALSE(stateIds().contains("n"));
        EXPECT_EQ(!QFile::exists(c.path), c.deleted) << c.path.toStdString();
    }
    // The folder is a static setting that would outlive the temporary directories, so it is
    // cleared for tests that run later in the same process.
    ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
}

}  // namespace
}  // namespace quillet::test
