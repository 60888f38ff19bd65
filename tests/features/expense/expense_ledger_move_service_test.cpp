/*
 * Runs whole moves through the service, with SQL tables as the personal ledger and an in-memory
 * one as the shared ledger, and then inspects both sides, the photo memos, the receipt files and
 * the journal. A move notes itself in the journal, writes the target, removes the source and
 * finishes its entry; a failure on the way has to undo the target or leave the entry for recovery.
 * Failures are switched on through database triggers for the personal side and flags for the
 * shared side. The database outlives the cases of a looped test, so those loops empty tables and
 * build a new shared ledger and service for each case.
 */
#include "ledger_move_test_env.h"

#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// There is no personal-to-personal branch, because the service refuses a move whose two ledgers
// are the same.
enum class Branch { personalToShared, sharedToPersonal, sharedToShared };
// Where the move fails.
enum class FailurePoint { none, sourceMissing, targetWrite, attachmentCommit, sourceRemoval, sourceRemovalAndRollback };

// Without a default label, a compiler can warn when a new branch has no name here. The last return
// covers a value outside the enum.
const char* nameOf(Branch branch) {
    switch (branch) {
    case Branch::personalToShared: return "personal -> shared";
    case Branch::sharedToPersonal: return "shared -> personal";
    case Branch::sharedToShared: return "shared -> shared";
    }
    return "";
}

// The helpers ask the same question of whichever ledger a branch uses, so one test body can run
// all three branches.
class LedgerMoveServiceTest : public LedgerMoveTest {
protected:
    // Shared sources sit in g-1 and shared targets in g-2. The two must differ, or the
    // shared-to-shared branch would be refused as an invalid request.
    LedgerRef sourceOf(Branch branch) const { return branch == Branch::personalToShared ? LedgerRef::personal() : LedgerRef::shared("g-1"); }
    LedgerRef targetOf(Branch branch) const { return branch == Branch::sharedToPersonal ? LedgerRef::personal() : LedgerRef::shared("g-2"); }

    // A personal source is looked up by row id, and a soft-deleted row must give no cloud id. A
    // shared source is looked up by the fixed cloud id "src-cloud", so the id argument has no
    // effect there.
    bool sourceLive(Branch branch, qint64 id) {
        if (branch == Branch::personalToShared) return dataSource->cloudIdOf(id).has_value();
        return shared->live("g-1", "src-cloud") != nullptr;
    }
    int sourceMemos(Branch branch) {
        if (branch == Branch::personalToShared) return int(personalMemos->liveAttachmentsOf("src-cloud").size());
        return shared->attachmentsOf("g-1")->liveCount("src-cloud");
    }
    bool targetLive(Branch branch) {
        if (branch == Branch::sharedToPersonal) return dataSource->findActiveIdByCloudId(targetCloud).has_value();
        return shared->live("g-2", targetCloud) != nullptr;
    }
    int targetMemos(Branch branch) {
        if (branch == Branch::sharedToPersonal) return int(personalMemos->liveAttachmentsOf(targetCloud).size());
        return shared->attachmentsOf("g-2")->liveCount(targetCloud);
    }
    // Call this only once targetLive has returned true: the shared side dereferences the found row
    // without a null check.
    std::optional<QString> targetImage(Branch branch) {
        if (branch == Branch::sharedToPersonal)
            return database->queryValue("SELECT imagePath FROM expenses WHERE cloud_id = ?", {targetCloud}).toString();
        return shared->live("g-2", targetCloud)->imagePath;
    }

    // Sets up one failure for the coming move. It has to run after the source row exists, since
    // the sourceMissing case changes that very row, and after the shared ledger has been replaced,
    // since the flags are set on the current one.
    void arrange(Branch branch, FailurePoint point, qint64 sourceId) {
        const bool personalTarget = branch == Branch::sharedToPersonal;
        const bool personalSource = branch == Branch::personalToShared;
        switch (point) {
        case FailurePoint::none: break;
        case FailurePoint::sourceMissing:
            // The value 'x' is enough, because a row counts as deleted as soon as deleted_at is
            // not null.
            if (personalSource) database->execute("UPDATE expenses SET deleted_at = 'x' WHERE id = ?", {sourceId});
            else shared->rows[sourceId].deletedAt = Instant::fromMillisecondsSinceEpoch(1);
            break;
        case FailurePoint::targetWrite:
            if (personalTarget) refuse("refuse_target", "BEFORE INSERT ON expenses");
            else shared->failSave = true;
            break;
        case FailurePoint::attachmentCommit:
            if (personalTarget) refuse("refuse_memo", "BEFORE INSERT ON expense_attachments");
            else shared->attachmentsOf("g-2")->failInsertAt = 0;
            break;
        // A rollback is tried only after the source removal has failed, so this case falls through
        // to set up that failure too. For shared to personal, the trigger blocks deleting the new
        // expenses row and failDeleteMovedOut blocks removing the g-1 row.
        case FailurePoint::sourceRemovalAndRollback:
            if (personalTarget) refuse("refuse_rollback", "BEFORE DELETE ON expenses");
            else shared->failDeleteNone = true;
            [[fallthrough]];
        case FailurePoint::sourceRemoval:
            // The condition limits the trigger to updates that set a deletion time, so other
            // writes to the expenses table still work.
            if (personalSource) refuse("refuse_removal", "BEFORE UPDATE OF deleted_at ON expenses WHEN NEW.deleted_at IS NOT NULL");
            else shared->failDeleteMovedOut = true;
            break;
        }
    }
    // Triggers stay in the database until dropped and would spoil the next case. IF EXISTS is
    // needed because a case creates only some of them, or none.
    void clearFailures() {
        for (const char* trigger : {"refuse_target", "refuse_memo", "refuse_rollback", "refuse_removal"})
            database->exec(QString("DROP TRIGGER IF EXISTS ") + trigger);
        shared->failDeleteNone = shared->failDeleteMovedOut = shared->failSave = false;
    }

    // The file lists are compared whole, which catches both a leftover copy and a source image
    // that was wrongly deleted.
    void expectBack(Branch branch, qint64 sourceId, const QStringList& filesBefore) {
        EXPECT_TRUE(sourceLive(branch, sourceId));
        EXPECT_EQ(sourceMemos(branch), 1);  // a rolled-back move keeps the source's photo memos
        EXPECT_FALSE(targetLive(branch));
        EXPECT_EQ(targetMemos(branch), 0);
        EXPECT_EQ(receiptFiles(), filesBefore);  // no copy left behind
        EXPECT_EQ(journalRows(), 0);
    }
    void expectMoved(Branch branch, qint64 sourceId) {
        EXPECT_FALSE(sourceLive(branch, sourceId));
        EXPECT_EQ(sourceMemos(branch), 0);
        // A failed ASSERT leaves just this helper, not the calling test. It stands before
        // targetImage, which would dereference a null row if the target were missing.
        ASSERT_TRUE(targetLive(branch));
        EXPECT_EQ(targetMemos(branch), 1);
        const std::optional<QString> image = targetImage(branch);
        ASSERT_TRUE(image);
        // The target needs a copy under a name of its own; keeping "r.jpg" would make it depend on
        // the source's file.
        EXPECT_NE(*image, "r.jpg");
        EXPECT_TRUE(QFileInfo::exists(receipts + "/" + *image));
        EXPECT_EQ(journalRows(), 0);
    }
};

// Three branches times six failure points give 18 runs. After a run the expense must be live in
// exactly one ledger, except when the source was missing from the start, or when the rollback
// failed too and recovery has yet to run.
TEST_F(LedgerMoveServiceTest, EveryBranchEndsFullyMovedOrFullyBackAtEveryFailurePoint) {
    struct Case {
        FailurePoint point;
        QString personalToShared;  // the failure message; empty for success
        QString sharedToPersonal;
        QString sharedToShared;
    };
    const QString unknown = ExpenseLedgerMoveService::kBothSidesUnknown;
    const Case cases[] = {
        {FailurePoint::none, "", "", ""},
        {FailurePoint::sourceMissing, ExpenseLedgerMoveService::kSourceMissing, ExpenseLedgerMoveService::kSourceMissing,
         ExpenseLedgerMoveService::kSourceMissing},
        {FailurePoint::targetWrite, "Failed to save shared expense: offline", "Failed to prepare moved expense: ",
         "Failed to save shared expense: offline"},
        {FailurePoint::attachmentCommit, ExpenseLedgerMoveService::kImageCopyFailed, ExpenseLedgerMoveService::kImageCopyFailed,
         ExpenseLedgerMoveService::kImageCopyFailed},
        {FailurePoint::sourceRemoval, "Failed to delete expense", "Failed to delete shared expense: offline",
         "Failed to delete shared expense: offline"},
        {FailurePoint::sourceRemovalAndRollback, unknown, unknown, unknown},
    };
    for (const Branch branch : {Branch::personalToShared, Branch::sharedToPersonal, Branch::sharedToShared}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(branch)) + ", failure point " + std::to_string(int(c.point)));
            // The database is shared by all the runs, so rows, memos and journal entries of the
            // previous one have to go first. A leftover entry would otherwise be picked up by the
            // recovery at the start of the next move.
            database->exec("DELETE FROM expenses; DELETE FROM expense_attachments; DELETE FROM ledger_move_journal");
            for (const QString& file : receiptFiles()) QFile::remove(receipts + "/" + file);
            shared = std::make_shared<InMemorySharedLedger>();
            // Built again after the shared ledger, so that the service works on the new one and
            // not on that of the previous run.
            service = std::make_unique<ExpenseLedgerMoveService>(dependencies());

            const qint64 sourceId = branch == Branch::personalToShared ? personalSource() : sharedSource();
            // Taken after the source has put its files in place and before the move can make
            // copies.
            const QStringList filesBefore = receiptFiles();
            arrange(branch, c.point, sourceId);
            const Result<ExpenseLedgerMoveOutcome> result = move(request(sourceOf(branch), targetOf(branch), sourceId));
            const QString expected = branch == Branch::personalToShared   ? c.personalToShared
                                     : branch == Branch::sharedToPersonal ? c.sharedToPersonal
                                                                          : c.sharedToShared;

            if (expected.isEmpty()) {
                ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
                // The false is imageDropped: the receipt was there and went along.
                EXPECT_EQ(result.value(), ExpenseLedgerMoveOutcome{false});
                expectMoved(branch, sourceId);
                continue;
            }
            ASSERT_TRUE(result.isFailure());
            // Only the start is compared, because the personal message ends in ": " and is
            // followed by the text of the database error.
            if (c.point == FailurePoint::targetWrite) EXPECT_TRUE(result.message().startsWith(expected)) << result.message().toStdString();
            else EXPECT_EQ(result.message(), expected);
            // The source was already deleted before the move, so expectBack, which wants it live,
            // does not fit. What matters is that no target was written and no entry stayed behind.
            if (c.point == FailurePoint::sourceMissing) {
                EXPECT_FALSE(targetLive(branch));
                EXPECT_EQ(journalRows(), 0);
            } else if (c.point == FailurePoint::sourceRemovalAndRollback) {
                // Both rows may exist: the entry stays, and the next pass completes the move.
                EXPECT_EQ(database->queryValue("SELECT stage FROM ledger_move_journal").toString(), "target_written");
                // The failures must be lifted before recovery, which has to remove the source and
                // would run into the same refusal. The expected 1 is the number of entries it
                // resolved.
                clearFailures();
                EXPECT_EQ(awaitTask(service->recoverPending()), 1);
                expectMoved(branch, sourceId);
            } else {
                expectBack(branch, sourceId, filesBefore);
            }
            clearFailures();
        }
    }
}

// A personal target is stored without being pushed, and is published only after the source has
// been removed. Pushed any earlier, a rolled-back move would leave a copy on the backend.
TEST_F(LedgerMoveServiceTest, APersonalTargetReachesTheBackendOnlyOnceTheSourceIsGone) {
    const qint64 source = sharedSource();
    shared->failDeleteMovedOut = true;
    // Deletions and pushes for other tables are left out, so the list holds just the expense rows
    // sent up. It reads the live push record at each call and therefore covers both attempts.
    auto expensePushes = [&] {
        QStringList cloudIds;
        for (const auto& pushed : push.pushes)
            if (pushed.table == "expenses" && !pushed.isDelete) cloudIds << pushed.row.value("cloud_id").toString();
        return cloudIds;
    };
    ASSERT_TRUE(move(request(LedgerRef::shared("g-1"), LedgerRef::personal(), source)).isFailure());
    EXPECT_TRUE(expensePushes().isEmpty());

    shared->failDeleteMovedOut = false;
    ASSERT_TRUE(move(request(LedgerRef::shared("g-1"), LedgerRef::personal(), source)).isSuccess());
    // Comparing the whole list also proves that the row was pushed once, not once per attempt.
    EXPECT_EQ(expensePushes(), QStringList{targetCloud});
    // One entry for two attempts: the removal that failed recorded no activity.
    EXPECT_EQ(shared->activities, (QStringList{"moved_out"}));
}

TEST_F(LedgerMoveServiceTest, TheTargetCloudIdIsNameBasedSoARetryWritesTheSameRow) {
    // A fixed expected value shows that the id follows from its input alone, with nothing random
    // or time-based in it. The 5 that opens the third group marks a name-based UUID made with
    // SHA-1.
    EXPECT_EQ(ExpenseLedgerMoveService::targetCloudIdFor("abc"), "3c9ef046-2d46-5adf-890d-6d507f226403");

    // An earlier attempt wrote the target and stopped; its journal entry is gone.
    const qint64 personal = personalSource();
    // The earlier row has no store name. Finding "Moved lunch" in it afterwards, with one live row
    // in all, proves that the retry overwrote it instead of adding a second.
    SharedExpense earlier;
    earlier.groupId = "g-2";
    earlier.cloudId = targetCloud;
    shared->add(earlier);
    ASSERT_TRUE(move(request(LedgerRef::personal(), LedgerRef::shared("g-2"), personal)).isSuccess());
    EXPECT_EQ(shared->liveCount(), 1);
    EXPECT_EQ(shared->live("g-2", targetCloud)->store, "Moved lunch");

    const qint64 fromShared = sharedSource("g-1", "src-cloud");
    awaitTask(dataSource->insertDeferred(ExpenseLedgerMoveMapper::toPersonal(targetCloud, fields(), std::nullopt, Instant())));
    ASSERT_TRUE(move(request(LedgerRef::shared("g-1"), LedgerRef::personal(), fromShared)).isSuccess());
    // The count has no filter on deleted_at, so a second row would show up even if it were
    // soft-deleted.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses WHERE cloud_id = ?", {targetCloud}).toInt(), 1);
}

// A receipt missing from the device is dropped and the move goes on. A photo memo without its
// file, an oversized receipt or a memo list that cannot be read stops the move before either
// ledger is written.
TEST_F(LedgerMoveServiceTest, ImagesAndPhotoMemosDecideWhetherTheMoveGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<bool> imageDropped;  // none: "ledger_move_image_copy_failed"
    };
    const Case cases[] = {
        {"a receipt that is not on this device", [&] { QFile::remove(receipts + "/r.jpg"); }, true},
        {"no receipt at all", [&] { database->execute("UPDATE expenses SET imagePath = NULL"); }, false},
        {"a photo memo whose file is missing", [&] { QFile::remove(receipts + "/m.jpg"); }, std::nullopt},
        {"a receipt over 10 MiB",
         [&] {
             QFile file(receipts + "/r.jpg");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(10 * 1024 * 1024 + 1, 'x'));
         },
         std::nullopt},
        {"photo memos that cannot be listed",
         [&] {
             // The override is set after the service was built, so it works only because the store
             // is looked up when the move runs.
             auto failing = std::make_shared<InMemorySharedAttachments>();
             failing->failList = true;
             personalStoreOverride = failing;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->exec("DELETE FROM expenses; DELETE FROM expense_attachments");
        personalStoreOverride = nullptr;
        shared = std::make_shared<InMemorySharedLedger>();
        service = std::make_unique<ExpenseLedgerMoveService>(dependencies());
        const qint64 source = personalSource();
        c.arrange();
        ExpenseLedgerMoveRequest moving = request(LedgerRef::personal(), LedgerRef::shared("g-2"), source);
        // The request carries its own image path. Clearing just the database column would still
        // leave it asking for r.jpg, and the outcome would be a dropped image instead of none at
        // all.
        if (QString(c.name) == "no receipt at all") moving.fields.imagePath.reset();
        // Taken after arrange, because some cases delete or replace files themselves.
        const QStringList filesBefore = receiptFiles();
        const Result<ExpenseLedgerMoveOutcome> result = move(moving);
        // This asks whether an expectation is present, not whether it is true. The "no receipt at
        // all" case holds false and still belongs in the success branch.
        if (c.imageDropped) {
            ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
            EXPECT_EQ(result.value().imageDropped, *c.imageDropped);
            EXPECT_EQ(shared->live("g-2", targetCloud)->imagePath.has_value(), false);
        } else {
            EXPECT_EQ(result.message(), ExpenseLedgerMoveService::kImageCopyFailed);
            EXPECT_EQ(shared->liveCount(), 0);  // neither ledger written
            EXPECT_TRUE(dataSource->cloudIdOf(source));
            // Copies made before the failure must have been removed again.
            EXPECT_EQ(receiptFiles(), filesBefore);
        }
        EXPECT_EQ(journalRows(), 0);
    }
}

// The policy answers a move within one ledger with a no-op, but the service treats the same pair
// as an error. In all three refusals the source stays live and no journal row remains.
TEST_F(LedgerMoveServiceTest, InvalidRequestsAreRefusedAndTheirJournalEntryFinished) {
    const qint64 source = personalSource();
    EXPECT_EQ(move(request(LedgerRef::personal(), LedgerRef::personal(), source)).message(), ExpenseLedgerMoveService::kInvalidRequest);
    EXPECT_EQ(move(request(LedgerRef::shared("g-1"), LedgerRef::shared("g-1"), source)).message(), ExpenseLedgerMoveService::kInvalidRequest);
    ExpenseLedgerMoveRequest noActor = request(LedgerRef::personal(), LedgerRef::shared("g-2"), source);
    // Blanks alone count as no user, so the id is not just tested for being empty.
    noActor.actorUserId = "  ";
    EXPECT_EQ(move(noActor).message(), ExpenseLedgerMoveService::kInvalidRequest);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_TRUE(dataSource->cloudIdOf(source));
}

// The guard goes by the source, written as "personal:" plus the row id. The second move names
// another group, g-3, and is refused all the same; otherwise one expense could end up in two
// ledgers.
TEST_F(LedgerMoveServiceTest, ASecondMoveOfTheSameSourceIsRefusedWhileTheFirstRuns) {
    const qint64 source = personalSource();
    shared->slowSave = true;
    // The task starts running at the call and is suspended inside the slow save, so the source is
    // already claimed when the next line asks.
    QCoro::Task<Result<ExpenseLedgerMoveOutcome>> first = service->move(request(LedgerRef::personal(), LedgerRef::shared("g-2"), source));
    EXPECT_TRUE(ExpenseLedgerMoveService::isInFlight("personal:" + QString::number(source)));
    EXPECT_EQ(move(request(LedgerRef::personal(), LedgerRef::shared("g-3"), source)).message(), ExpenseLedgerMoveService::kInFlight);
    // The first move has to be awaited to its end here, since the claim is released only when it
    // finishes.
    const Result<ExpenseLedgerMoveOutcome> done = awaitTask(std::move(first));
    EXPECT_TRUE(done.isSuccess()) << done.message().toStdString();
    EXPECT_FALSE(ExpenseLedgerMoveService::isInFlight("personal:" + QString::number(source)));
    EXPECT_EQ(shared->liveCount(), 1);
}

// A journal that cannot be written ends the move with an exception, not a failed result. The claim
// on the source must be released on that path too, or the expense could not be moved again while
// the program runs; the second move proves that it was.
TEST_F(LedgerMoveServiceTest, AJournalErrorIsRaisedAndStillReleasesTheSource) {
    const qint64 source = personalSource();
    refuse("refuse_journal", "BEFORE INSERT ON ledger_move_journal");
    EXPECT_ANY_THROW(move(request(LedgerRef::personal(), LedgerRef::shared("g-2"), source)));
    EXPECT_FALSE(ExpenseLedgerMoveService::isInFlight("personal:" + QString::number(source)));
    database->exec("DROP TRIGGER refuse_journal");
    EXPECT_TRUE(move(request(LedgerRef::personal(), LedgerRef::shared("g-2"), source)).isSuccess());
}

// Each place a move can stop, as the next move's recovery finds it.
TEST_F(LedgerMoveServiceTest, TheNextMoveCompletesOrDropsAnInterruptedMove) {
    // Where the move stopped decides its fate. Before the target write the entry is dropped and
    // the source stays; after it, recovery finishes the move, even if the source is already gone.
    enum class Stop { beforeTargetWrite, afterTargetWrite, afterSourceRemoval };
    struct Case {
        const char* name;
        Branch branch;
        Stop stop;
    };
    const Case cases[] = {
        {"personal -> shared, before the target write", Branch::personalToShared, Stop::beforeTargetWrite},
        {"personal -> shared, after the target write", Branch::personalToShared, Stop::afterTargetWrite},
        {"personal -> shared, after the source removal", Branch::personalToShared, Stop::afterSourceRemoval},
        {"shared -> personal, before the target write", Branch::sharedToPersonal, Stop::beforeTargetWrite},
        {"shared -> personal, after the target write", Branch::sharedToPersonal, Stop::afterTargetWrite},
        {"shared -> personal, after the source removal", Branch::sharedToPersonal, Stop::afterSourceRemoval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->exec("DELETE FROM expenses; DELETE FROM expense_attachments; DELETE FROM ledger_move_journal");
        shared = std::make_shared<InMemorySharedLedger>();
        service = std::make_unique<ExpenseLedgerMoveService>(dependencies());
        push.pushes.clear();
        const Branch branch = c.branch;
        const qint64 source = branch == Branch::personalToShared ? personalSource() : sharedSource();
        // The interrupted state is built by hand, running the steps of a move in their real order
        // and leaving out the rest. No finish follows, so the entry is still waiting when the next
        // move starts.
        const qint64 entry = journal->begin(sourceOf(branch), source, targetOf(branch), targetCloud);
        // Both later stops include the target write and its stage mark; afterSourceRemoval then
        // adds the removal below.
        if (c.stop != Stop::beforeTargetWrite) {
            if (branch == Branch::personalToShared) {
                awaitTask(shared->saveMovedExpense(ExpenseLedgerMoveMapper::toShared(targetCloud, "user-1", fields(), "g-2", std::nullopt, Instant())));
            } else {
                awaitTask(personalPort->insertDeferred(ExpenseLedgerMoveMapper::toPersonal(targetCloud, fields(), std::nullopt, Instant())));
            }
            journal->markTargetWritten(entry);
        }
        if (c.stop == Stop::afterSourceRemoval) {
            if (branch == Branch::personalToShared) ASSERT_TRUE(personalPort->softDelete(source).isSuccess());
            else ASSERT_TRUE(awaitTask(shared->deleteExpense("g-1", source, SharedDeleteActivity::movedOut)).isSuccess());
        }
        // Drops the pushes caused by the set-up, so that a push of the moved row seen later can
        // only come from the recovery.
        push.pushes.clear();

        // The next move, of another expense, resolves the entry first.
        const qint64 other = personalSource("other-cloud", "other-r.jpg", "other-m.jpg");
        // This move has its own source, files and target group, so the only tie to the stopped one
        // is the journal. The entry must be gone afterwards, whether it was completed or dropped.
        const Result<ExpenseLedgerMoveOutcome> next = move(request(LedgerRef::personal(), LedgerRef::shared("g-3"), other));
        ASSERT_TRUE(next.isSuccess()) << next.message().toStdString();
        EXPECT_EQ(journalRows(), 0);
        // For beforeTargetWrite the source is live and the target is not; for the other two stops
        // it is the reverse. In no case are both live or both gone.
        EXPECT_EQ(sourceLive(branch, source), c.stop == Stop::beforeTargetWrite);
        EXPECT_EQ(targetLive(branch), c.stop != Stop::beforeTargetWrite);
        if (branch == Branch::sharedToPersonal && c.stop != Stop::beforeTargetWrite) {
            // The moved row, unpublished until now, goes to the backend.
            bool published = false;
            for (const auto& pushed : push.pushes) published = published || pushed.row.value("cloud_id").toString() == targetCloud;
            EXPECT_TRUE(published);
        }
    }
}

// An entry whose target cannot be looked up is neither completed nor taken as unwritten. It waits
// for a later pass, but not for ever: past fourteen days it is dropped and the source is left
// alone.
TEST_F(LedgerMoveServiceTest, AnEntryThatCannotBeJudgedIsKeptFourteenDaysAndThenDropped) {
    const qint64 source = personalSource();
    const qint64 kept = journal->begin(LedgerRef::personal(), source, LedgerRef::shared("g-2"), targetCloud);
    const qint64 dropped = journal->begin(LedgerRef::personal(), source + 1, LedgerRef::shared("g-2"), "other-target");
    const qint64 now = QDateTime(QDate(2025, 3, 10), QTime(9, 30)).toMSecsSinceEpoch();
    const qint64 fourteenDays = 14LL * 24 * 60 * 60 * 1000;
    // The limit is tested to the millisecond. An entry exactly 1209600000 ms old is kept, and the
    // one 1 ms older is dropped, so the age has to exceed fourteen days.
    database->execute("UPDATE ledger_move_journal SET created_at = ? WHERE id = ?", {now - fourteenDays, kept});
    database->execute("UPDATE ledger_move_journal SET created_at = ? WHERE id = ?", {now - fourteenDays - 1, dropped});
    shared->failGetByCloudId = true;  // offline: the targets cannot be looked up

    LogCapture log;
    // The result is 0 although one entry was removed: giving up on an entry does not count as
    // resolving it.
    EXPECT_EQ(awaitTask(service->recoverPending()), 0);
    EXPECT_EQ(journal->pending().size(), 1);
    EXPECT_EQ(journal->pending()[0].id, kept);
    EXPECT_TRUE(log.contains("[LedgerMove] 해소 불가 저널 폐기 (원본은 그대로): " + QString::number(dropped)));
    EXPECT_TRUE(dataSource->cloudIdOf(source));

    // Online again, the kept one is judged: no target, so it is resolved.
    shared->failGetByCloudId = false;
    // Now the lookup answers that there is no target, which settles the entry, and this time it is
    // counted.
    EXPECT_EQ(awaitTask(service->recoverPending()), 1);
    EXPECT_TRUE(log.contains("[LedgerMove] 미완결 이동 1건 마무리"));
    EXPECT_TRUE(journal->pending().isEmpty());
}

TEST_F(LedgerMoveServiceTest, RecoveryAtTheStartOfAMoveLeavesTheEntriesOfThatSameSource) {
    const qint64 source = personalSource();
    // An earlier, interrupted move of the same expense to another group.
    journal->begin(LedgerRef::personal(), source, LedgerRef::shared("g-9"), targetCloud);
    // With this row live in g-9, a recovery that judged the entry would find the target written
    // and complete that older move. The entry's stage was never advanced, so it is the lookup that
    // would reveal it.
    SharedExpense earlier;
    earlier.groupId = "g-9";
    earlier.cloudId = targetCloud;
    shared->add(earlier);
    ASSERT_TRUE(move(request(LedgerRef::personal(), LedgerRef::shared("g-2"), source)).isSuccess());
    // Not judged meanwhile: it would have removed the source before this move read it.
    EXPECT_EQ(journal->pending().size(), 1);
    EXPECT_EQ(awaitTask(service->recoverPending()), 1);  // the source is gone now: "not found" counts as done
}

}  // namespace
}  // namespace quillet::test
