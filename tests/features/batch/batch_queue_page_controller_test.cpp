/*
 * Follows receipt pictures through the batch queue page: files are filtered, limited and copied,
 * queued as pending, read by a run through the proxy, ticked, and finally saved as personal or
 * shared expenses that leave the queue. The queue outlives a page, so a test can close the page
 * and look at what it left behind. Overlapping work is arranged by holding something open, be it a
 * gated copy, a delayed reply or a held one. Tests that start a run mostly finish with
 * runFinished, so that no read is left going at the end.
 */
#include "batch_queue_page_test_env.h"

#include "features/batch/data/batch_queue_image_files.h"
#include "features/receipt/data/image_storage_service.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using Page = BatchQueuePageController;

// Copies that wait until the test opens the gate, so that adds overlap.
struct GatedCopies : QObject {
    Q_OBJECT
public:
    // File names in the order in which their copies began, including those still waiting at the
    // gate.
    QStringList started;
    bool open = false;
    // The flag is set before the signal. A copy that starts because an earlier one finished must
    // find the gate open, or it would wait for a signal that has already been sent.
    void release() {
        open = true;
        emit opened();
    }
    // The returned function points back to this object, so the tests declare the gate before the
    // page and it is destroyed after it.
    Page::CopyImage copy() {
        return [this](QString path) -> QCoro::Task<Result<QString>> {
            started << QFileInfo(path).fileName();
            // After this wait only path is used, which the coroutine holds by value.
            if (!open) co_await qCoro(this, &GatedCopies::opened);
            Result<QString> copied = co_await ImageStorageService::copyImage(path);
            co_return copied;
        };
    }
Q_SIGNALS:
    void opened();
};

class BatchQueuePageControllerTest : public BatchQueuePageTestBase {
protected:
    // Waits until no run is active and nothing is pending or analyzing. Both conditions are
    // needed, since a run starts some time after an add and items added during a run wait for the
    // next one. Failed items count as finished. The result is false if that state is not reached
    // in time.
    bool runFinished(Page& page) {
        return processEventsUntil([&] {
            if (page.isAnalyzing()) return false;
            for (const BatchImageItem& item : queue().state())
                if (item.status == BatchImageStatus::pending || item.status == BatchImageStatus::analyzing) return false;
            return true;
        });
    }
};

// Collects the texts in the order they are shown. They are compared word for word, so the tests
// that use this set the language first.
struct Messages {
    QStringList lines;
    explicit Messages(Page& page) {
        QObject::connect(&page, &Page::message, &page, [this](const QString& text) { lines << text; });
    }
};

TEST_F(BatchQueuePageControllerTest, DroppedFilesObeyTheRoomTheExtensionsAndTheLimitMessage) {
    ScopedLanguage english(AppLanguage::English);
    QList<BatchImageItem> eight;
    // Eight of the ten places are taken, which leaves room for two of the four images dropped
    // below.
    for (int i = 0; i < 8; ++i) eight << completed(QStringLiteral("q%1").arg(i), 1000 + i);
    enqueue(eight);
    auto page = openPage();
    Messages messages(*page);

    // Only images count, whatever the case of their extension; the first two fit.
    const QString upper = picture(QStringLiteral("SCAN.PNG"));
    // Written as a real file, so that it is refused for its extension and not for being absent.
    QFile pdf(outside + QStringLiteral("/bill.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF");
    pdf.close();
    awaitTask(page->addDroppedFiles({pdf.fileName(), upper, picture("a.jpeg"), picture("b.webp"), picture("c.gif")}));
    ASSERT_EQ(queue().state().size(), 10);
    EXPECT_TRUE(queue().state()[8].imagePath->endsWith(".PNG"));
    EXPECT_TRUE(queue().state()[9].imagePath->endsWith(".jpeg"));
    // The queue refers to the copy in the receipts folder, not to the file that was dropped.
    EXPECT_TRUE(queue().state()[8].imagePath->startsWith(receipts));
    EXPECT_EQ(queue().state()[8].sourceType, PaymentSourceType::gallery);
    EXPECT_TRUE(messages.lines.isEmpty());  // the rest is dropped silently
    ASSERT_EQ(analytics.count("ui_click"), 1);
    EXPECT_EQ(jsonString(analytics.named("ui_click")[0]["element"]), "drag_drop");

    // With no room left at all, both ways of adding show the limit message, unlike the drop above,
    // which was merely cut short.
    awaitTask(page->addDroppedFiles({picture("d.jpg")}));
    awaitTask(page->addPickedFiles({picture("e.jpg")}));
    EXPECT_EQ(messages.lines, QStringList({"You can add up to 10 images", "You can add up to 10 images"}));
    EXPECT_EQ(queue().state().size(), 10);
    EXPECT_TRUE(runFinished(*page));
}

TEST_F(BatchQueuePageControllerTest, PickedFilesAreCheckedAsDroppedOnesAndCopyFailuresAreCounted) {
    ScopedLanguage korean(AppLanguage::Korean);
    auto page = openPage();
    Messages messages(*page);
    // A choice without any image ends early: nothing is queued and no click is recorded.
    awaitTask(page->addPickedFiles({outside + QStringLiteral("/notes.txt")}));
    EXPECT_TRUE(queue().state().isEmpty());
    EXPECT_EQ(analytics.count("ui_click"), 0);

    // Seven paths, two of them missing, give five items and a count of 2. The missing ones stand
    // at positions 1 and 6, so they fall into different chunks of five; the failures are added up
    // across chunks and do not stop the other copies.
    QStringList paths = pictures(5);
    paths.insert(1, outside + QStringLiteral("/gone-1.jpg"));  // never written: the copy fails
    paths.append(outside + QStringLiteral("/gone-2.png"));
    awaitTask(page->addPickedFiles(paths));
    EXPECT_EQ(queue().state().size(), 5);
    EXPECT_EQ(messages.lines, QStringList({"갤러리 선택 실패: 2 file(s) failed to copy"}));
    EXPECT_EQ(jsonString(analytics.named("ui_click")[0]["element"]), "file_picker");
    EXPECT_EQ(count("SELECT COUNT(*) FROM batch_receipt_queue"), 5);
    EXPECT_TRUE(runFinished(*page));
}

// The first five copies must be under way together, and the other two must wait until that chunk
// is done.
TEST_F(BatchQueuePageControllerTest, CopiesRunFiveAtATimeAndIdsCountPositionsAcrossChunks) {
    GatedCopies gate;
    auto page = openPage({.copyImage = gate.copy()});
    // Started and not awaited, because the add cannot end before the gate is opened below.
    auto adding = startTask(page->addDroppedFiles(pictures(7)));
    ASSERT_TRUE(processEventsUntil([&] { return gate.started.size() == 5; }));
    // Gives a sixth copy the chance to start, so that the count of 5 on the next line means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.started.size(), 5);  // the second chunk waits for the first
    gate.release();
    ASSERT_TRUE(processEventsUntil([&] { return adding->done; }));
    EXPECT_EQ(gate.started.size(), 7);

    const QList<BatchImageItem>& items = queue().state();
    ASSERT_EQ(items.size(), 7);
    // Three numbers joined by underscores: the time of the add, the position within it, and a
    // third that is not compared here.
    static const QRegularExpression idForm(QStringLiteral("^(\\d+)_(\\d+)_(\\d+)$"));
    const QString first = idForm.match(items[0].id).captured(1);
    for (int i = 0; i < 7; ++i) {
        const QRegularExpressionMatch match = idForm.match(items[i].id);
        ASSERT_TRUE(match.hasMatch()) << items[i].id.toStdString();
        EXPECT_EQ(match.captured(1), first);
        // Positions run on over the chunk boundary: the sixth item has 5, not 0 again.
        EXPECT_EQ(match.captured(2).toInt(), i);
    }
    // Holds as long as the clock has not moved since the add began.
    EXPECT_EQ(first, QString::number(clock.nowMicrosecondsSinceEpoch()));
    EXPECT_EQ(page->selectedIds().size(), 7);  // they arrive ticked
    EXPECT_TRUE(runFinished(*page));
}

// The limit has to hold for adds that overlap, when the queue itself is still empty and cannot
// show how many files are on their way.
TEST_F(BatchQueuePageControllerTest, TwoOverlappingAddsStayWithinTheLimit) {
    ScopedLanguage korean(AppLanguage::Korean);
    GatedCopies gate;
    auto page = openPage({.copyImage = gate.copy()});
    Messages messages(*page);
    auto first = startTask(page->addDroppedFiles(pictures(6, "a")));
    ASSERT_TRUE(processEventsUntil([&] { return gate.started.size() == 5; }));
    // The whole add of 6 is counted, although just five copies have started: 10 - 6 = 4.
    EXPECT_EQ(page->room(), 4);  // reserved while the first add copies
    // The second add is cut from 6 to the 4 free places without a message. The third finds 0 and
    // causes the single message expected below. In the end 6 + 4 = 10 items are queued.
    auto second = startTask(page->addDroppedFiles(pictures(6, "b")));
    auto third = startTask(page->addDroppedFiles(pictures(1, "c")));
    gate.release();
    ASSERT_TRUE(processEventsUntil([&] { return first->done && second->done && third->done; }));
    EXPECT_EQ(queue().state().size(), 10);
    EXPECT_EQ(messages.lines, QStringList({"최대 10장까지만 추가할 수 있어요"}));
    EXPECT_EQ(page->room(), 0);
    EXPECT_TRUE(runFinished(*page));
}

TEST_F(BatchQueuePageControllerTest, OneRunReadsTheWaitingItemsAndItemsAddedMeanwhileWaitForTheNext) {
    // The delay keeps the first run open long enough to add a third image while it is active.
    backend().faults().inject({.kind = devbackend::FaultKind::delay, .pathPrefix = "/functions/v1/gemini-proxy", .delayMs = 150});
    auto page = openPage();
    awaitTask(page->addDroppedFiles(pictures(2, "x")));
    ASSERT_TRUE(processEventsUntil([&] { return page->isAnalyzing(); }));
    EXPECT_EQ(queue().state()[0].status, BatchImageStatus::analyzing);
    awaitTask(page->addDroppedFiles({picture("y.jpg", 90)}));
    // Fatal, because the pending status checked next says nothing once the run has ended.
    ASSERT_TRUE(page->isAnalyzing());
    EXPECT_EQ(queue().state()[2].status, BatchImageStatus::pending);  // not taken by the running read
    // Also covers the following run, which picks up the image added last.
    ASSERT_TRUE(runFinished(*page));
    for (const BatchImageItem& item : queue().state()) {
        EXPECT_EQ(item.status, BatchImageStatus::completed) << item.toString().toStdString();
        EXPECT_EQ(item.parsedData->store, "Dev Mart");
    }
    // One request per image: none was read twice by the two runs.
    EXPECT_EQ(proxy->requests().size(), 3u);
    EXPECT_EQ(page->selectedCompletedCount(), 3);
}

// A reply may list several payments for one picture. The first stays with the item of the image,
// and the second becomes an item of its own.
TEST_F(BatchQueuePageControllerTest, AFurtherPaymentOfAnImageJoinsTheQueueSelected) {
    proxy->queueReply({200, devbackend::GeminiProxyBackend::modelEnvelope(QStringLiteral(
                                R"([{"store":"가게1","amount":1200,"date":"2026-03-09"},{"store":"가게2","amount":3400,"date":"2026-03-09"}])"))});
    auto page = openPage();
    awaitTask(page->addDroppedFiles({picture("two.jpg")}));
    ASSERT_TRUE(runFinished(*page));
    ASSERT_EQ(queue().state().size(), 2);
    const BatchImageItem& own = queue().state()[0];
    const BatchImageItem& further = queue().state()[1];
    // The further item takes the id of the first with _1 appended, and shares its image path and
    // capture time.
    EXPECT_EQ(further.id, own.id + "_1");
    EXPECT_EQ(further.parsedData->store, "가게2");
    EXPECT_EQ(further.imagePath, own.imagePath);
    EXPECT_EQ(further.capturedAt, own.capturedAt);
    EXPECT_TRUE(page->isSelected(further.id));
}

TEST_F(BatchQueuePageControllerTest, AnItemDeletedWhileItsImageIsReadStaysDeleted) {
    // Two payments in the reply, so that discarding the result has to cover both the deleted item
    // and the further one it would have created.
    proxy->queueReply({200, devbackend::GeminiProxyBackend::modelEnvelope(QStringLiteral(
                                R"([{"store":"가게1","amount":1200,"date":"2026-03-09"},{"store":"가게2","amount":3400,"date":"2026-03-09"}])"))});
    // The reply comes late enough for the delete to land while the image is read.
    backend().faults().inject({.kind = devbackend::FaultKind::delay, .pathPrefix = "/functions/v1/gemini-proxy", .delayMs = 300});
    auto page = openPage();
    awaitTask(page->addDroppedFiles(pictures(2, "d")));
    // One request has been received and its reply is still outstanding, so the first image is
    // being read at this point.
    ASSERT_TRUE(processEventsUntil([&] { return proxy->requests().size() == 1; }));
    // A copy and not a reference, as the item is needed after it has left the queue.
    const BatchImageItem doomed = queue().state()[0];
    ASSERT_EQ(doomed.status, BatchImageStatus::analyzing);
    page->deleteItem(doomed);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isAnalyzing(); }));
    // The deletion does not end the run: the second image is still read, and its item is the one
    // that remains.
    ASSERT_EQ(proxy->requests().size(), 2u);
    // Neither its own payment nor the further one comes back.
    EXPECT_EQ(queueIds().size(), 1);
    EXPECT_FALSE(queueIds().contains(doomed.id));
    EXPECT_FALSE(queueIds().contains(doomed.id + "_1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM batch_receipt_queue"), 1);
    EXPECT_FALSE(QFileInfo::exists(*doomed.imagePath));  // its copy went with it
}

TEST_F(BatchQueuePageControllerTest, LeavingDuringARunGivesTheUnreadItemsBackToTheNextVisit) {
    // The reply is held back, so the run stays at the first of the three images until the page is
    // closed.
    proxy->queueHeldReply();
    auto page = openPage();
    awaitTask(page->addDroppedFiles(pictures(3, "l")));
    ASSERT_TRUE(processEventsUntil([&] { return proxy->requests().size() == 1; }));
    page.reset();
    // Checked before any events are processed: the list is already reset, including the item that
    // was being read.
    for (const BatchImageItem& item : queue().state()) EXPECT_EQ(item.status, BatchImageStatus::pending);
    // The condition is never true, so this simply processes events for 50 ms to let the status
    // writes reach the table.
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(count("SELECT COUNT(*) FROM batch_receipt_queue WHERE status = 'pending'"), 3);

    // Opening a page is enough to start reading the pending items; no file is added here.
    auto again = openPage();
    ASSERT_TRUE(runFinished(*again));
    for (const BatchImageItem& item : queue().state()) EXPECT_EQ(item.status, BatchImageStatus::completed);
}

// Items are ticked when the page opens and when they join the queue later. After that the user's
// choice holds, and a removed item leaves the selection.
TEST_F(BatchQueuePageControllerTest, TheSelectionFollowsTheQueue) {
    enqueue({completed("a", 1000), completed("b", 2000)});
    auto page = openPage();
    EXPECT_EQ(page->selectedIds(), QStringList({"a", "b"}));
    enqueue({completed("c", 3000)});
    EXPECT_TRUE(page->isSelected("c"));
    page->toggleSelection("c");
    awaitTask(queue().updateItem(completed("a", 1100)));  // a redraw does not tick it again
    EXPECT_FALSE(page->isSelected("c"));
    awaitTask(queue().removeItem("b"));
    EXPECT_EQ(page->selectedIds(), QStringList({"a"}));
    page->selectAll();
    EXPECT_EQ(page->selectedIds(), QStringList({"a", "c"}));

    // A correction replaces the parsed data, keeps the item completed and
    // records the AI's first reading; any other close changes nothing.
    const BatchImageItem opened = queue().state()[0];
    // An invalid value stands for closing without a result. The map in the next call names the
    // item but holds no updatedData, which changes nothing either.
    page->applyQueueEdit(opened, QVariant());
    page->applyQueueEdit(opened, QVariantMap{{"batchItemId", "a"}});
    EXPECT_FALSE(queue().state()[0].isUserEdited);
    // Copies the parsed data, because parsedData is a shared pointer and a change through it would
    // alter the opened item as well.
    ParsedExpenseData corrected = *opened.parsedData;
    corrected.amount = 1500;
    corrected.store = QStringLiteral("고친 가게");
    page->applyQueueEdit(opened, QVariantMap{{"batchItemId", "a"}, {"updatedData", QVariant::fromValue(corrected)}});
    const BatchImageItem edited = queue().state()[0];
    EXPECT_TRUE(edited.isUserEdited);
    EXPECT_EQ(edited.status, BatchImageStatus::completed);
    EXPECT_EQ(edited.parsedData->store, "고친 가게");
    // The amount before the correction, 1100, and not the 1500 that now stands in the parsed data.
    EXPECT_EQ(edited.aiOriginalAmount, 1100);
    const std::vector<Json> decisions = analytics.named("ai_recognition_decision");
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(jsonString(decisions[0]["decision"]), "edited");
    EXPECT_EQ(Page::entryExtra(opened).value("queueEditMode").toBool(), true);
    EXPECT_EQ(Page::entryExtra(opened).value("batchItemId").toString(), "a");
}

// A blocker counts only while it is ticked, and under one kind. The failed item also has an amount
// of 0 but is not counted as lacking an amount.
TEST_F(BatchQueuePageControllerTest, BlockersInTheSelectionAreCountedByKind) {
    BatchImageItem reading = completed("reading", 0);
    reading.status = BatchImageStatus::analyzing;
    reading.parsedData = nullptr;
    BatchImageItem failed = completed("failed", 0);
    failed.status = BatchImageStatus::failed;
    enqueue({reading, failed, completed("good1", 1000), completed("good2", 2000), completed("zero", 0)});
    auto page = openPage();
    // All five arrive ticked. Without zero, the selection holds one unread item, one failed item
    // and two good ones.
    page->toggleSelection("zero");
    BatchQueueSaveCheck check = page->checkBulkSave();
    EXPECT_EQ(check.stillAnalyzing, 1);
    EXPECT_EQ(check.failed, 1);
    EXPECT_EQ(check.withoutAmount, 0);
    // Takes the two blockers out and puts zero back, which leaves good1, good2 and zero selected.
    page->toggleSelection("reading");
    page->toggleSelection("failed");
    page->toggleSelection("zero");
    check = page->checkBulkSave();
    EXPECT_FALSE(check.stillAnalyzing || check.failed);
    EXPECT_EQ(check.withoutAmount, 1);
    EXPECT_EQ(page->selectedCompletedCount(), 3);  // the bottom bar counts it all the same
}

// Mixes three personal items and a shared one, with a fifth left unticked, to fix both the order
// of saving and what remains afterwards.
TEST_F(BatchQueuePageControllerTest, SharedItemsSaveAsTheyComeAndPersonalOnesTogetherAfterwards) {
    ScopedLanguage korean(AppLanguage::Korean);
    BatchImageItem edited = completed("p2", 2000, "편의점");
    edited.isUserEdited = true;
    enqueue({completed("p1", 1000, "마트"), sharedItem("s1", 5000, "공동 장보기"), edited, completed("p3", 3000, ""),
             completed("stay", 4000)});
    auto page = openPage();
    page->toggleSelection("stay");
    // The personal rows are stored only after every shared one.
    sync->onRun = [&] { shared.events.push_back(QStringLiteral("sync:%1").arg(count("SELECT COUNT(*) FROM expenses"))); };
    const BatchQueueSaveCheck check = page->checkBulkSave();
    ASSERT_FALSE(check.hasBlockers());
    ASSERT_EQ(check.itemsToSave.size(), 4);
    const BatchQueueSaveOutcome outcome = awaitTask(page->executeBulkSave(check.itemsToSave));
    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    // Reported in queue order, although the shared item was saved before the personal ones.
    EXPECT_EQ(outcome.processedIds, QStringList({"p1", "s1", "p2", "p3"}));
    EXPECT_EQ(shared.events, (std::vector<QString>{"shared:공동 장보기", "sync:3"}));
    EXPECT_EQ(sync->runs, 1);
    ASSERT_EQ(shared.saved.size(), 1);
    EXPECT_EQ(shared.saved[0].sharedCategoryId, "c-food");
    EXPECT_EQ(shared.saved[0].createdByUserId, "user-1");
    // p3 has an empty store and is saved under this placeholder name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses WHERE store = '상호명 없음' AND amount = 3000"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses WHERE is_dirty = 1"), 3);
    EXPECT_EQ(queueIds(), QStringList({"stay"}));
    EXPECT_EQ(page->selectedIds(), QStringList());

    const std::vector<Json> saved = analytics.named("batch_bulk_saved");
    // One event sums up the whole save, while the decisions below are recorded per item.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["item_count"], 4);
    EXPECT_EQ(saved[0]["duplicate_count"], 0);
    QStringList decisions;
    for (const Json& decision : analytics.named("ai_recognition_decision")) decisions << jsonString(decision["decision"]);
    // One decision for each saved item; p2, which was corrected by the user, is the one marked as
    // edited.
    EXPECT_EQ(decisions, QStringList({"saved_as_is", "saved_as_is", "saved_after_edit", "saved_as_is"}));
}

// With s1 saved and s2 failing, s1 has already left the queue. p1 stays although it stands before
// s2, because personal items wait until all shared ones have succeeded.
TEST_F(BatchQueuePageControllerTest, AFailingSharedSaveKeepsThePersonalItemsQueuedAndSelected) {
    ScopedLanguage english(AppLanguage::English);
    shared.failAt = 2;
    enqueue({sharedItem("s1", 5000, "첫째"), completed("p1", 1000), sharedItem("s2", 6000, "둘째"), completed("p2", 2000)});
    auto page = openPage();
    const BatchQueueSaveOutcome outcome = awaitTask(page->executeBulkSave(page->checkBulkSave().itemsToSave));
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, "Shared category not found") << shared.events.size();
    EXPECT_EQ(queueIds(), QStringList({"p1", "s2", "p2"}));  // the saved shared item left
    EXPECT_EQ(page->selectedIds(), QStringList({"p1", "s2", "p2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
    EXPECT_EQ(sync->runs, 0);
    // The summary event is recorded for a save that stopped halfway too.
    EXPECT_EQ(analytics.count("batch_bulk_saved"), 1);

    // Without shared access the account text is the error.
    shared.failAt = 0;
    shared.access = SharedLedgerAccessAccountRequired{};
    const BatchQueueSaveOutcome refused = awaitTask(page->executeBulkSave(page->checkBulkSave().itemsToSave));
    EXPECT_EQ(*refused.failure, SharedQueueSaveFlow::accountRequiredText().en);
}

// The trigger refuses p2 alone. That p1 is not stored either shows that the personal rows are
// inserted as a unit, and with nothing stored both items must remain queued.
TEST_F(BatchQueuePageControllerTest, AFailedPersonalInsertStoresNoneAndKeepsTheItems) {
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.store = 'FAIL' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    enqueue({completed("p1", 1000), completed("p2", 2000, "FAIL")});
    auto page = openPage();
    const BatchQueueSaveOutcome outcome = awaitTask(page->executeBulkSave(page->checkBulkSave().itemsToSave));
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 0);
    EXPECT_EQ(queueIds(), QStringList({"p1", "p2"}));
}

// Each file but sole.jpg is kept for a different reason: another item's image, a linked source, an
// expense, an attachment, a shared expense, or being a link to a file outside the folder.
TEST_F(BatchQueuePageControllerTest, AnImageGoesOnlyWhenNothingElseNamesItAndItLiesInTheReceiptsFolder) {
    const QString sole = receiptFile("sole.jpg");
    const QString twice = receiptFile("twice.jpg");
    const QString linked = receiptFile("linked.jpg");
    const QString expensed = receiptFile("expensed.jpg");
    const QString memo = receiptFile("memo.jpg");
    const QString sharedFile = receiptFile("shared.jpg");
    const QString target = picture("mine.jpg");
    const QString link = receipts + QStringLiteral("/link.jpg");
    ASSERT_TRUE(QFile::link(target, link));
    // Expenses and attachments hold the bare file name here, while the shared expense below holds
    // the full path, so both forms have to be recognised as naming the file.
    database->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, imagePath) VALUES ('s', 1, 'other', 1, 'expensed.jpg')"));
    database->execute(QStringLiteral("INSERT INTO expense_attachments (id, expense_cloud_id, file_name) VALUES ('m', 'c', 'memo.jpg')"));
    database->execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, "
                                     "amount, date, imagePath) VALUES ('g', 'cat', 'u', 's', 1, 1, ?)"),
                      {sharedFile});

    // This item has no claim through an image of its own; it names linked.jpg solely through its
    // linked source.
    BatchImageItem withLink = completed("holder", 1);
    withLink.linkedSources = {LinkedSource{.sourceType = PaymentSourceType::gallery, .imagePath = linked}};
    const QList<BatchImageItem> others{completed("other", 1, "x", twice), withLink};
    struct Case {
        QString path;
        bool stays;
    };
    const Case cases[] = {
        {sole, false}, {twice, true}, {linked, true}, {expensed, true}, {memo, true}, {sharedFile, true}, {link, true},
    };
    for (const Case& c : cases) {
        // The item passed in is not among others, so a file that it alone names counts as unused.
        BatchQueueImageFiles::removeUnlessNamed(completed("gone", 1, "x", c.path), others, database.get());
        EXPECT_EQ(QFileInfo::exists(c.path), c.stays) << c.path.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(target));  // never followed out of the folder
}

// Saving empties the queue, but the pictures must survive for the expenses made from them.
TEST_F(BatchQueuePageControllerTest, EverySavedExpenseKeepsTheReceiptImageOfItsItem) {
    const QString both = receiptFile("both.jpg");
    const QString alone = receiptFile("alone.jpg");
    const QString elsewhere = picture("elsewhere.jpg");
    // s1 and s1_1 share one picture, the first going to the shared ledger and the second to the
    // personal expenses. The last item has its picture outside the receipts folder.
    enqueue({sharedItem("s1", 5000, "공동", both), completed("s1_1", 1000, "개인", both), completed("p", 2000, "혼자", alone),
             completed("x", 3000, "밖", elsewhere)});
    auto page = openPage();
    const BatchQueueSaveOutcome outcome = awaitTask(page->executeBulkSave(page->checkBulkSave().itemsToSave));
    ASSERT_FALSE(outcome.failure);
    EXPECT_TRUE(QFileInfo::exists(both));  // the shared expense uploads it later
    // The shared expense keeps the full path, whereas the personal rows below store the bare name
    // within the receipts folder.
    EXPECT_EQ(shared.saved[0].imagePath, both);
    // A personal expense keeps its receipt as one saved from the entry panel
    // does: the queue's copy, or a managed copy of a picture kept elsewhere.
    auto imageOf = [&](const char* store) {
        return database->queryValue(QStringLiteral("SELECT imagePath FROM expenses WHERE store = ?"), {QString::fromUtf8(store)}).toString();
    };
    EXPECT_EQ(imageOf("개인"), "both.jpg");
    EXPECT_EQ(imageOf("혼자"), "alone.jpg");
    EXPECT_TRUE(QFileInfo::exists(alone));
    // The name of the new copy is not known in advance, so the test looks for the file under the
    // stored name.
    const QString copied = imageOf("밖");
    // Checked separately, because with an empty name the path on the next line would be the folder
    // itself, which exists.
    EXPECT_FALSE(copied.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(receipts + QLatin1Char('/') + copied)) << copied.toStdString();
    EXPECT_TRUE(queueIds().isEmpty());
}

}  // namespace
}  // namespace quillet::test

#include "batch_queue_page_controller_test.moc"
