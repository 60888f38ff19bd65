/*
 * Moves incomes between the personal store and shared ledgers and checks what success, failure and
 * recovery leave behind in both stores, the journal, the push log and the queue of cloud deletes.
 * The fixture wires one service from a SQLite-backed port, an in-memory shared store and a
 * journal, and most tests reach it through the awaiting move helper. Faults are injected by a
 * trigger on the incomes table, by scripted failures in the shared store, by a push target that
 * throws, or by a journal entry written by hand. Cases within a test share one database, so
 * freshCase has to run between them.
 */
#include "features/income/income_store_test_env.h"
#include "in_memory_shared_income.h"

#include "base/error.h"
#include "features/income/data/income_data_source_move_port.h"
#include "features/income/data/income_ledger_move_journal.h"
#include "features/income/domain/income_ledger_move_policy.h"
#include "features/income/domain/income_ledger_move_service.h"
#include "support/await_task.h"
#include "support/scratch_preferences.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

const QString kG1 = QStringLiteral("g1");
const QString kG2 = QStringLiteral("g2");
const QString kSourceCloud = QStringLiteral("src-cloud");

// A push that can be made to fail, as an unreachable sync would.
struct FlakyPushTarget : RecordingPushTarget {
    bool failRows = false;
    void pushRow(const QString& table, const Row& row) override {
        // Thrown before the base records anything, so a failed push leaves no entry in the log.
        // Deletes are not affected by the switch.
        if (failRows) throw Error(QStringLiteral("push offline"));
        RecordingPushTarget::pushRow(table, row);
    }
    // "row:<id>" and "delete:<id>", in order.
    QStringList log() const {
        QStringList entries;
        for (const Push& push : pushes)
            entries << (push.isDelete ? QStringLiteral("delete:") + push.localId : QStringLiteral("row:") + push.row.value("id").toString());
        return entries;
    }
};

// The personal incomes on a real SQLite file, the shared ledgers in
// memory, the real journal, the clock fixed.
class IncomeLedgerMoveServiceTest : public IncomeStoreTest {
protected:
    void SetUp() override {
        // The base goes first, as freshCase already needs the open database.
        IncomeStoreTest::SetUp();
        freshCase();
    }
    // Brings the stores back to empty so that one test can run many cases. The shared store is
    // replaced as a whole, which also drops its scripted failures and call counts, and the service
    // is rebuilt because the old one still holds the previous store.
    void freshCase() {
        // Dropped before the rows are cleared: a DELETE trigger left by the previous case would
        // abort the next statement.
        database->execute("DROP TRIGGER IF EXISTS refuse");
        database->execute("DELETE FROM incomes");
        IncomeLedgerMoveJournal::ensureTable(*database);
        database->execute("DELETE FROM income_ledger_move_journal");
        // The queue table may not exist yet, and deleting from a missing table is an SQL error.
        if (database->tableExists("pending_deletes")) database->execute("DELETE FROM pending_deletes");
        shared = std::make_shared<InMemorySharedIncomes>();
        flaky.pushes.clear();
        flaky.failRows = false;
        IncomeLedgerMoveService::Dependencies deps;
        deps.personal = std::make_shared<IncomeDataSourceMovePort>(IncomeDataSource(movingContext));
        deps.shared = shared;
        deps.journal = journal;
        service = std::make_unique<IncomeLedgerMoveService>(deps);
    }
    // Makes one kind of statement on incomes fail. INSERT breaks writing a personal target, UPDATE
    // breaks removing a personal source, which is a soft delete, and DELETE breaks taking a
    // written target back. The trigger's name is fixed, so only one can be in place until
    // freshCase drops it.
    void refuse(const char* event) {
        database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON incomes BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
                              .arg(QString::fromLatin1(event)));
    }

    QString personalSource(const QString& id = QStringLiteral("inc-1")) {
        IncomeDataSource(movingContext).insert(income(id, localMs(QDate(2025, 3, 1))));
        // Forgets the push caused by the insert itself, so the log holds only what the move does.
        flaky.pushes.clear();
        return id;
    }
    // Returns the local id, which a SharedIncomeSource needs; the target id is derived from the
    // cloud id instead.
    qint64 sharedSource(const QString& group = kG1) {
        SharedIncome row;
        row.groupId = group;
        row.cloudId = kSourceCloud;
        row.createdByUserId = QStringLiteral("alice");
        row.amount = 5000;
        return shared->add(row);
    }
    // The padded source and the blank memo are there for the mapping: a move stores them as "Rent
    // share" and as no memo.
    static IncomeLedgerMoveFields fields() {
        IncomeLedgerMoveFields values;
        values.amount = 5000;
        values.date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        values.source = QStringLiteral("  Rent share ");
        values.memo = QStringLiteral("   ");
        values.isFixedIncome = true;
        values.categoryId = QStringLiteral("income_salary");
        return values;
    }
    Result<IncomeLedgerMoveOutcome> move(IncomeMoveSource source, LedgerRef target) {
        return awaitTask(service->move({std::move(source), std::move(target), fields(), QStringLiteral("user-1")}));
    }
    // False both for a soft-deleted row and for one that does not exist; where the difference
    // matters, a test has to query the row itself.
    bool personalLive(const QString& id) {
        return database->queryValue("SELECT COUNT(*) FROM incomes WHERE id = ? AND deleted_at IS NULL", {id}).toInt() == 1;
    }
    // Zero means that every started move has been settled, either completed or taken back.
    int journalRows() { return database->queryValue("SELECT COUNT(*) FROM income_ledger_move_journal").toInt(); }

    FlakyPushTarget flaky;
    ExpenseStoreContext movingContext{.pushTarget = [this] { return &flaky; }};
    // Has to stay declared above the journal, whose initializer uses it.
    std::shared_ptr<Preferences> preferences = scratchPreferences();
    std::shared_ptr<IncomeLedgerMoveJournal> journal = std::make_shared<IncomeLedgerMoveJournal>(nullptr, preferences);
    std::shared_ptr<InMemorySharedIncomes> shared;
    std::unique_ptr<IncomeLedgerMoveService> service;
};

enum class Direction { personalToShared, sharedToPersonal, sharedToShared };
// The first three break a step of a running move, where bothSides fails the removal of the source
// and then the rollback of the target. The two crash faults leave a journal entry behind for a
// later move to recover. With publish, only the push at the end fails.
enum class Fault { targetWrite, sourceRemoval, bothSides, crashAfterTarget, crashPreparing, publish };

// Crosses the directions with the faults. The rule behind the cells is that an income ends up live
// on exactly one side; only when the rollback fails too is it live on both, and then the journal
// entry is kept. The publish fault appears just for shared to personal, the direction that pushes
// a row.
TEST_F(IncomeLedgerMoveServiceTest, FailureMatrix) {
    struct Cell {
        Direction direction;
        Fault fault;
        // In the crash cells this is the result of the other income's move, which has to succeed
        // whatever it finds in the journal.
        QString code;  // the start of the failure's message; empty: success
        int journal;
        bool sourceLive;
        bool targetLive;
        QStringList pushes;  // of the moved income's rows only
    };
    const QString bothSides = IncomeLedgerMoveService::kBothSidesUnknown;
    const QString refused = QStringLiteral("not_authorized: Failed to save shared income");
    const QString sharedDeleteFailed = QStringLiteral("Failed to delete shared income: offline");
    using D = Direction;
    using F = Fault;
    const Cell cells[] = {
        {D::personalToShared, F::targetWrite, refused, 0, true, false, {}},
        {D::personalToShared, F::sourceRemoval, QStringLiteral("Failed to delete income: "), 0, true, false, {}},
        {D::personalToShared, F::bothSides, bothSides, 1, true, true, {}},
        {D::personalToShared, F::crashAfterTarget, {}, 0, false, true, {QStringLiteral("delete:inc-1")}},
        {D::personalToShared, F::crashPreparing, {}, 0, true, false, {}},
        {D::sharedToPersonal, F::targetWrite, QStringLiteral("Failed to prepare moved income: "), 0, true, false, {}},
        {D::sharedToPersonal, F::sourceRemoval, sharedDeleteFailed, 0, true, false, {}},
        {D::sharedToPersonal, F::bothSides, bothSides, 1, true, true, {}},
        {D::sharedToPersonal, F::crashAfterTarget, {}, 0, false, true, {}},
        {D::sharedToPersonal, F::crashPreparing, {}, 0, true, false, {}},
        {D::sharedToPersonal, F::publish, {}, 0, false, true, {}},
        {D::sharedToShared, F::targetWrite, refused, 0, true, false, {}},
        {D::sharedToShared, F::sourceRemoval, sharedDeleteFailed, 0, true, false, {}},
        {D::sharedToShared, F::bothSides, bothSides, 1, true, true, {}},
        {D::sharedToShared, F::crashAfterTarget, {}, 0, false, true, {}},
        {D::sharedToShared, F::crashPreparing, {}, 0, true, false, {}},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(testing::Message() << "direction " << int(cell.direction) << ", fault " << int(cell.fault));
        freshCase();
        IncomeMoveSource source;
        LedgerRef target;
        QString targetId;
        switch (cell.direction) {
        case D::personalToShared:
            source = PersonalIncomeSource{personalSource()};
            target = LedgerRef::shared(kG1);
            // Derived from the personal income's id; the shared cases below derive it from the
            // source's cloud id. The same source therefore gives the same target id on every
            // attempt.
            targetId = IncomeLedgerMoveService::targetCloudIdFor(QStringLiteral("inc-1"));
            break;
        case D::sharedToPersonal:
            source = SharedIncomeSource{kG1, sharedSource()};
            target = LedgerRef::personal();
            targetId = IncomeLedgerMoveService::targetCloudIdFor(kSourceCloud);
            break;
        case D::sharedToShared:
            source = SharedIncomeSource{kG1, sharedSource()};
            target = LedgerRef::shared(kG2);
            targetId = IncomeLedgerMoveService::targetCloudIdFor(kSourceCloud);
            break;
        }
        const bool intoShared = target.isShared();
        // Empty for a personal target, where it goes unused.
        const QString targetGroup = target.sharedGroupId.value_or(QString());
        const bool personalSourceMove = cell.direction == D::personalToShared;

        std::optional<Result<IncomeLedgerMoveOutcome>> result;
        if (cell.fault == F::crashAfterTarget || cell.fault == F::crashPreparing) {
            // An earlier run stopped here; the next move (of another income) recovers it.
            const qint64 entry = journal->begin(source, target, targetId);
            // With crashPreparing the entry stays as begin left it and no target exists, so
            // recovery drops the entry and the source stays live.
            if (cell.fault == F::crashAfterTarget) {
                if (intoShared) {
                    SharedIncome written;
                    written.groupId = targetGroup;
                    written.cloudId = targetId;
                    written.amount = 5000;
                    shared->add(written);
                } else {
                    // The deferred insert does not push, and the cell expects recovery to push no
                    // row either.
                    IncomeDataSource(movingContext).insertDeferred(income(targetId, localMs(QDate(2025, 3, 1))));
                }
                // Marked only once the target exists. This is what tells recovery to go forward:
                // it removes the source and keeps the target, rather than dropping the entry.
                journal->markTargetWritten(entry);
            }
            // The other income goes to g3, a ledger no cell uses, so it cannot be mistaken for the
            // target under test.
            personalSource(QStringLiteral("inc-other"));
            result = move(PersonalIncomeSource{QStringLiteral("inc-other")}, LedgerRef::shared(QStringLiteral("g3")));
        } else {
            switch (cell.fault) {
            case F::targetWrite:
                if (intoShared) shared->failures["saveMovedIncome"] = refused;
                else refuse("INSERT");
                break;
            case F::sourceRemoval:
                // Removing a personal income sets deleted_at, so an UPDATE trigger catches it. For
                // personal to shared, the target is already written at that point and has to be
                // deleted again, which gives the cell's source live, target gone and journal
                // empty.
                if (personalSourceMove) refuse("UPDATE");
                else shared->failures["deleteIncome:g1"] = sharedDeleteFailed;
                break;
            case F::bothSides:
                if (personalSourceMove) refuse("UPDATE");
                else shared->failures["deleteIncome:g1"] = sharedDeleteFailed;
                // Shared failures are keyed by group, so source and target can be failed
                // separately: for shared to shared, deleteIncome:g1 hits the source and
                // deleteIncome:g2 the rollback. The personal store is on one side at most, so a
                // single trigger is enough.
                if (intoShared) shared->failures["deleteIncome:" + targetGroup] = sharedDeleteFailed;
                else refuse("DELETE");
                break;
            // A failed push does not undo the move: the cell expects success, the target live, the
            // source gone and nothing in the log.
            case F::publish: flaky.failRows = true; break;
            default: break;
            }
            result = move(source, target);
        }

        if (cell.code.isEmpty()) {
            EXPECT_TRUE(result->isSuccess()) << result->message().toStdString();
        } else {
            ASSERT_TRUE(result->isFailure());
            // Only the start is compared, because some messages end with the text of the
            // underlying database error.
            EXPECT_TRUE(result->message().startsWith(cell.code)) << result->message().toStdString();
        }
        EXPECT_EQ(journalRows(), cell.journal);
        if (const auto* personal = std::get_if<PersonalIncomeSource>(&source)) {
            EXPECT_EQ(personalLive(personal->incomeId), cell.sourceLive);
        } else {
            const auto& from = std::get<SharedIncomeSource>(source);
            // A deleted shared row keeps its place under its local id and only gains deletedAt, so
            // it can still be looked up here.
            EXPECT_EQ(!shared->rows[from.localId].deletedAt, cell.sourceLive);
        }
        EXPECT_EQ(intoShared ? shared->live(targetGroup, targetId) != nullptr : personalLive(targetId), cell.targetLive);
        // In the crash cells the other income's move pushes a delete of its own, which is left out
        // here and in the count of queued deletes.
        QStringList pushes;
        for (const QString& push : flaky.log())
            if (!push.endsWith(QStringLiteral("inc-other"))) pushes << push;
        EXPECT_EQ(pushes, cell.pushes);
        // Only a removed personal source queues a cloud delete; a moved-in
        // personal income that was never synced leaves none behind.
        const int queued = database->tableExists("pending_deletes")
                               ? database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_id <> 'inc-other'").toInt()
                               : 0;
        // One only where a personal source was really removed, which in this table is the
        // recovered personal to shared move.
        EXPECT_EQ(queued, personalSourceMove && !cell.sourceLive ? 1 : 0);
    }
}

// Follows one move in each direction between personal and shared down to the stored fields, then
// checks the requests that are turned down.
TEST_F(IncomeLedgerMoveServiceTest, SuccessfulMovesWriteTheMappedTargetAndPushWhatTheyChanged) {
    const QString personalId = personalSource();
    ASSERT_TRUE(move(PersonalIncomeSource{personalId}, LedgerRef::shared(kG1)).isSuccess());
    const SharedIncome* inGroup = shared->live(kG1, IncomeLedgerMoveService::targetCloudIdFor(personalId));
    ASSERT_NE(inGroup, nullptr);
    EXPECT_EQ(inGroup->createdByUserId, QStringLiteral("user-1"));
    EXPECT_EQ(inGroup->source, QStringLiteral("Rent share"));
    // A memo of blanks alone is stored as none, not as an empty text.
    EXPECT_EQ(inGroup->memo, std::nullopt);
    EXPECT_EQ(inGroup->fixedIncomeId, std::nullopt);
    // The shared write does not pass through the personal push target, so the source's delete is
    // the only entry.
    EXPECT_EQ(flaky.log(), QStringList{QStringLiteral("delete:inc-1")});
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(preferences->getBool(IncomeLedgerMoveJournal::kHasPendingKey), false) << "set by begin, cleared with the last entry";

    // Replaces the shared store that inGroup points into, so the pointer must not be used from
    // here on.
    freshCase();
    const qint64 localId = sharedSource();
    ASSERT_TRUE(move(SharedIncomeSource{kG1, localId}, LedgerRef::personal()).isSuccess());
    const QString targetId = IncomeLedgerMoveService::targetCloudIdFor(kSourceCloud);
    EXPECT_EQ(flaky.log(), QStringList{QStringLiteral("row:") + targetId}) << "published once the source is gone";
    const Row row = stored(targetId);
    // The moved-in row uses the target id both as its own id and as its cloud id.
    EXPECT_EQ(row.value("cloud_id").toString(), targetId);
    EXPECT_EQ(row.value("source").toString(), QStringLiteral("Rent share"));
    EXPECT_EQ(row.value("is_fixed_income").toInt(), 1);
    EXPECT_TRUE(shared->rows[localId].deletedAt);

    // A move into a shared ledger needs an acting user; its entry is finished at once.
    freshCase();
    personalSource();
    const Result<IncomeLedgerMoveOutcome> anonymous =
        awaitTask(service->move({PersonalIncomeSource{QStringLiteral("inc-1")}, LedgerRef::shared(kG1), fields(), QStringLiteral("  ")}));
    // Two spaces count as no user. The income exists and the target is valid, so the blank user
    // alone causes the refusal.
    EXPECT_EQ(anonymous.message(), IncomeLedgerMoveService::kInvalidRequest);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(move(PersonalIncomeSource{QStringLiteral("gone")}, LedgerRef::shared(kG1)).message(), IncomeLedgerMoveService::kSourceMissing);
    // Source and target are the same ledger. The shared store is empty here, so this answer,
    // rather than the one for a missing source, shows that the ledgers are compared before the row
    // is looked up.
    EXPECT_EQ(move(SharedIncomeSource{kG1, 1}, LedgerRef::shared(kG1)).message(), IncomeLedgerMoveService::kInvalidRequest);
}

// The id has to depend on the source alone, so that a repeated or recovered move meets the target
// it already wrote instead of creating a second one.
TEST_F(IncomeLedgerMoveServiceTest, TheTargetIdIsTheNameBasedUuidOfTheSource) {
    const QString a = IncomeLedgerMoveService::targetCloudIdFor(QStringLiteral("inc-1"));
    EXPECT_EQ(a, IncomeLedgerMoveService::targetCloudIdFor(QStringLiteral("inc-1")));
    EXPECT_NE(a, IncomeLedgerMoveService::targetCloudIdFor(QStringLiteral("inc-2")));
    // Computed here on its own from the namespace and the prefixed name. Changing either in the
    // service would give known sources new ids, and targets written under the old ones would no
    // longer be matched.
    const QUuid expected = QUuid::createUuidV5(QUuid(QStringLiteral("1b9c7d84-2f30-4e6b-9a71-8c5d3e0b47a2")),
                                               QStringLiteral("income-ledger-move:inc-1"));
    EXPECT_EQ(a, expected.toString(QUuid::WithoutBraces));
    EXPECT_EQ(a, a.toLower());
}

// Calls the port directly, without service or journal, to pin how deferred inserts and discards
// treat rows that are live, soft-deleted, synced or absent.
TEST_F(IncomeLedgerMoveServiceTest, DeferredWrites) {
    IncomeDataSource source(movingContext);
    IncomeDataSourceMovePort port(source);
    // Over a soft-deleted row: a live one replaces it, a queued cloud delete of it goes.
    source.insert(income(QStringLiteral("t-1"), 1, QStringLiteral("Old")));
    // Leaves the row in the table under the id t-1 and queues its cloud delete, so the insert
    // below meets both.
    source.softDelete(QStringLiteral("t-1"));
    ASSERT_EQ(queuedDeletes(), 1);
    // Drops the pushes of the setup; the check for an empty log further down is then about the
    // port alone.
    flaky.pushes.clear();
    ASSERT_TRUE(port.insertDeferred(income(QStringLiteral("t-1"), 2, QStringLiteral("New"))).isSuccess());
    EXPECT_TRUE(personalLive(QStringLiteral("t-1")));
    EXPECT_EQ(stored("t-1").value("source").toString(), QStringLiteral("New"));
    // Since nothing was pushed, the row has to stay marked as waiting for sync.
    EXPECT_EQ(stored("t-1").value("is_dirty").toInt(), 1);
    // A delete left in the queue would later hit the cloud copy of the income that has just been
    // put back under the same id.
    EXPECT_EQ(queuedDeletes(), 0);
    // Over a live row: nothing changes.
    ASSERT_TRUE(port.insertDeferred(income(QStringLiteral("t-1"), 3, QStringLiteral("Newer"))).isSuccess());
    // Still "New": a second insert reports success but keeps the live row, so repeating a target
    // write does no harm.
    EXPECT_EQ(stored("t-1").value("source").toString(), QStringLiteral("New"));
    EXPECT_TRUE(flaky.pushes.empty()) << "nothing pushed";

    // Hard-deleting a row never synced queues no cloud delete; a synced one does.
    ASSERT_TRUE(port.discardDeferred(QStringLiteral("t-1")).isSuccess());
    // Asks for the row itself, because a soft-deleted one would also count as not live.
    EXPECT_FALSE(database->queryFirst("SELECT 1 FROM incomes WHERE id = 't-1'"));
    EXPECT_EQ(queuedDeletes(), 0);
    ASSERT_TRUE(port.insertDeferred(income(QStringLiteral("t-2"), 2)).isSuccess());
    // Clearing the flag by hand makes the row look synced, so the cloud may hold a copy that the
    // discard must also remove.
    database->execute("UPDATE incomes SET is_dirty = 0 WHERE id = 't-2'");
    ASSERT_TRUE(port.discardDeferred(QStringLiteral("t-2")).isSuccess());
    EXPECT_EQ(queuedDeletes(), 1);

    EXPECT_EQ(port.discardDeferred(QStringLiteral("nothing")).message(), QStringLiteral("Rollback target missing"));
    // The insert that follows still works, as the trigger fires on DELETE only, and the refused
    // rollback comes back as a failure instead of an exception.
    refuse("DELETE");
    ASSERT_TRUE(port.insertDeferred(income(QStringLiteral("t-3"), 2)).isSuccess());
    EXPECT_TRUE(port.discardDeferred(QStringLiteral("t-3")).message().startsWith(QStringLiteral("Failed to roll back moved income: ")));
}

// Evaluates the policy on its own; no store or service takes part.
TEST_F(IncomeLedgerMoveServiceTest, ThePolicyDecidesBeforeAnythingMoves) {
    struct Case {
        LedgerRef source, target;
        bool online;
        IncomeLedgerMoveVerdict want;
    };
    const LedgerRef personal = LedgerRef::personal();
    const LedgerRef known = LedgerRef::shared(kG1);
    const LedgerRef unknown = LedgerRef::shared(QStringLiteral("g-unknown"));
    // The rows fix the order of the checks. The same ledger is a no-op even offline, an unknown
    // target is unavailable even offline, and only then does a missing connection block the move.
    const Case cases[] = {
        {personal, personal, false, IncomeLedgerMoveNoop{}},
        {known, known, true, IncomeLedgerMoveNoop{}},
        {personal, unknown, true, IncomeLedgerMoveBlocked{IncomeLedgerMoveBlock::ledgerUnavailable}},
        {personal, unknown, false, IncomeLedgerMoveBlocked{IncomeLedgerMoveBlock::ledgerUnavailable}},
        {personal, known, true, IncomeLedgerMoveAllowed{}},
        {known, personal, true, IncomeLedgerMoveAllowed{}},
        {personal, known, false, IncomeLedgerMoveBlocked{IncomeLedgerMoveBlock::offline}},
        {known, personal, false, IncomeLedgerMoveBlocked{IncomeLedgerMoveBlock::offline}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toString().toStdString() + " -> " + c.target.toString().toStdString());
        EXPECT_EQ(IncomeLedgerMovePolicy::evaluate({kG1, kG2}, c.online, c.source, c.target), c.want);
    }
}

// The guard covers all moves, not one income: the second move has another source and another
// target and is still refused.
TEST_F(IncomeLedgerMoveServiceTest, OneMoveAtATimeWhateverItsSource) {
    personalSource(QStringLiteral("inc-1"));
    personalSource(QStringLiteral("inc-2"));
    // Set before the move starts, so that its write to the shared store stops and leaves the move
    // half done.
    shared->held.held = true;
    // The task runs up to its first wait as soon as it is created, which is why the pending write
    // can be checked without pumping events.
    QCoro::Task<Result<IncomeLedgerMoveOutcome>> first =
        service->move({PersonalIncomeSource{QStringLiteral("inc-1")}, LedgerRef::shared(kG1), fields(), QStringLiteral("user-1")});
    ASSERT_EQ(shared->held.pending(), 1) << "the first move waits at its target write";
    EXPECT_TRUE(IncomeLedgerMoveService::isAnyMoveInFlight());

    const Result<IncomeLedgerMoveOutcome> second = move(PersonalIncomeSource{QStringLiteral("inc-2")}, LedgerRef::shared(kG2));
    EXPECT_EQ(second.message(), IncomeLedgerMoveService::kInFlight);
    EXPECT_EQ(journalRows(), 1) << "only the first move's entry";
    EXPECT_EQ(shared->calls("saveMovedIncome"), 1);
    EXPECT_EQ(shared->calls("getByCloudId"), 0) << "nothing judged the running move's entry";
    EXPECT_TRUE(personalLive(QStringLiteral("inc-2")));

    // Switched off before the release; otherwise later calls to the store, such as those of the
    // last move, would wait again.
    shared->held.held = false;
    shared->held.releaseAll();
    EXPECT_TRUE(awaitTask(std::move(first)).isSuccess());
    EXPECT_FALSE(IncomeLedgerMoveService::isAnyMoveInFlight());
    EXPECT_EQ(journalRows(), 0);
    // The very move refused above now succeeds, so the refusal left neither a lock nor a journal
    // entry in its way.
    EXPECT_TRUE(move(PersonalIncomeSource{QStringLiteral("inc-2")}, LedgerRef::shared(kG2)).isSuccess());
}

}  // namespace
}  // namespace quillet::test
