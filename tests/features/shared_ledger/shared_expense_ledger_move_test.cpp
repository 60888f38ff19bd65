// Moves between the personal ledger and a shared one, over the real shared
// expense repository and the development backend.
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_data_source_ledger_move_port.h"
#include "features/expense/data/expense_ledger_move_journal.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/ledger_move_images.h"
#include "features/expense/domain/expense_ledger_move_mapper.h"
#include "features/expense/domain/expense_ledger_move_service.h"
#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"
#include "features/shared_ledger/shared_expense_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Joins the real move service to a personal side on the local database and a shared side that
// writes to the backend. Tests start a move through move or set up a half-finished one by hand,
// then look at the local rows, the backend rows, the activity list and the journal.
class SharedExpenseLedgerMoveTest : public test::SharedExpenseTestBase {
protected:
    void SetUp() override {
        SharedExpenseTestBase::SetUp();
        ExpenseLedgerMoveService::Dependencies deps;
        deps.personal = personalPort;
        // The base fixture keeps ownership of the repository, so this pointer gets a deleter that
        // does nothing. A normal one would delete the repository twice.
        deps.shared = std::shared_ptr<SharedLedgerMovePort>(repository.get(), [](SharedLedgerMovePort*) {});
        deps.journal = journal;
        deps.copyImage = [](std::optional<QString> name) { return copyLedgerMoveImage(std::move(name)); };
        deps.discardImage = [](const QString& name) { discardLedgerMoveImage(name); };
        // Memos follow their ledger: the personal side gets the one personalMemos store, while a
        // shared ledger gets a new repository for its own group id.
        deps.attachmentStore = [this](const LedgerRef& ledger) -> std::shared_ptr<ExpenseAttachmentStore> {
            if (ledger.isShared()) return std::make_shared<SharedExpenseAttachmentRepository>(*ledger.sharedGroupId, ExpenseDatabase::instance(), me);
            return personalMemos;
        };
        service = std::make_unique<ExpenseLedgerMoveService>(std::move(deps));
    }
    // Inserted straight into the table as a clean row with a cloud id. The id matters, since the
    // id of the moved expense is derived from it.
    qint64 personalExpense(const QString& cloudId) {
        return db().insert(QStringLiteral("expenses"), Row{{QStringLiteral("store"), QStringLiteral("Lunch")},
                                                           {QStringLiteral("amount"), 9000.0},
                                                           {QStringLiteral("categoryId"), QStringLiteral("food")},
                                                           {QStringLiteral("date"), QDateTime(QDate(2025, 3, 9), QTime(12, 0)).toMSecsSinceEpoch()},
                                                           {QStringLiteral("cloud_id"), cloudId},
                                                           {QStringLiteral("is_dirty"), 0}});
    }
    // The amount and day match personalExpense, but the store name is a different one. The
    // category is passed in because the two ledgers have their own category ids.
    ExpenseLedgerMoveFields fields(const QString& category) const {
        ExpenseLedgerMoveFields values;
        values.store = QStringLiteral("Moved lunch");
        values.amount = 9000;
        values.date = QDateTime(QDate(2025, 3, 9), QTime(12, 0));
        values.categoryId = category;
        return values;
    }
    Result<ExpenseLedgerMoveOutcome> move(LedgerRef source, LedgerRef target, qint64 localId, const QString& category) {
        return test::awaitTask(service->move({std::move(source), std::move(target), localId, fields(category), mine->userId()}));
    }
    // Soft-deleted rows are included, so a test can tell a row that was marked as deleted from one
    // that was never there.
    std::vector<Json> rowsWithCloudId(const QString& cloudId) {
        std::vector<Json> found;
        for (const Json& row : remoteRows())
            if (row["cloud_id"] == toStd(cloudId)) found.push_back(row);
        return found;
    }
    QStringList actions() {
        QStringList list;
        for (const Json& row : activity()) list << jsonString(row["action"]);
        return list;
    }
    // False for a soft-deleted row and for a missing one alike.
    bool personalLive(qint64 id) {
        return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE id = ? AND deleted_at IS NULL"), {id}).toInt() == 1;
    }

    // The order of these members matters: they are initialised from top to bottom, and the data
    // source, the memo store and the port are built from those above them.
    ExpenseStoreContext context;
    std::shared_ptr<ExpenseDataSource> dataSource = std::make_shared<ExpenseDataSource>(context);
    std::shared_ptr<ExpenseAttachmentDataSource> personalMemos = std::make_shared<ExpenseAttachmentDataSource>(context);
    // The port and the repository inside it share one data source, so both work on the same
    // personal rows.
    std::shared_ptr<PersonalLedgerMovePort> personalPort =
        std::make_shared<ExpenseDataSourceLedgerMovePort>(std::make_shared<ExpenseRepositoryImpl>(dataSource), dataSource);
    std::shared_ptr<ExpenseLedgerMoveJournal> journal = std::make_shared<ExpenseLedgerMoveJournal>();
    std::unique_ptr<ExpenseLedgerMoveService> service;
};

TEST_F(SharedExpenseLedgerMoveTest, PersonalToSharedAndBackKeepsOneBackendRowAndRecordsBothActivities) {
    const qint64 personal = personalExpense(QStringLiteral("src-cloud"));
    // The target id is computed from the source id, so the test can foretell it and a repeated
    // move arrives at the same one.
    const QString sharedCloud = ExpenseLedgerMoveService::targetCloudIdFor(QStringLiteral("src-cloud"));
    const Result<ExpenseLedgerMoveOutcome> in = move(LedgerRef::personal(), LedgerRef::shared(group), personal, QStringLiteral("c-food"));
    ASSERT_TRUE(in.isSuccess()) << in.message().toStdString();
    EXPECT_FALSE(personalLive(personal));
    ASSERT_EQ(rowsWithCloudId(sharedCloud).size(), 1u);
    EXPECT_TRUE(rowsWithCloudId(sharedCloud)[0]["deleted_at"].is_null());

    // A retry of the same target write lands on the same backend row.
    const SharedExpense retried = ExpenseLedgerMoveMapper::toShared(sharedCloud, mine->userId(), fields(QStringLiteral("c-food")), group,
                                                                    std::nullopt, Instant());
    // Returns the local id of the mirror row, which the move back needs as its source.
    const Result<qint64> again = await(repository->saveMovedExpense(retried));
    ASSERT_TRUE(again.isSuccess()) << again.message().toStdString();
    EXPECT_EQ(rowsWithCloudId(sharedCloud).size(), 1u);

    const Result<ExpenseLedgerMoveOutcome> out = move(LedgerRef::shared(group), LedgerRef::personal(), again.value(), QStringLiteral("food"));
    ASSERT_TRUE(out.isSuccess()) << out.message().toStdString();
    ASSERT_EQ(rowsWithCloudId(sharedCloud).size(), 1u);
    // Moving out leaves the backend row in place and sets its deletion time, hence still one row,
    // but no longer a live one.
    EXPECT_FALSE(rowsWithCloudId(sharedCloud)[0]["deleted_at"].is_null());
    // The way back derives its id from the shared row, not from the src-cloud id the expense
    // started with.
    const QString backCloud = ExpenseLedgerMoveService::targetCloudIdFor(sharedCloud);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE cloud_id = ? AND deleted_at IS NULL"), {backCloud}).toInt(), 1);
    EXPECT_TRUE(actions().contains(QStringLiteral("moved_in")));
    // The move back is the latest thing done, so its activity must come last in the list.
    EXPECT_EQ(actions().last(), QStringLiteral("moved_out"));
}

TEST_F(SharedExpenseLedgerMoveTest, AMoveInterruptedAfterItsRemoteWriteIsCompletedByTheJournal) {
    const qint64 personal = personalExpense(QStringLiteral("src-cloud"));
    const QString sharedCloud = ExpenseLedgerMoveService::targetCloudIdFor(QStringLiteral("src-cloud"));
    // Rebuilds by hand the state of a move that stopped halfway: the journal entry is open, the
    // shared row is saved and marked as written, but the personal expense is still live.
    const qint64 entry = journal->begin(LedgerRef::personal(), personal, LedgerRef::shared(group), sharedCloud);
    ASSERT_TRUE(await(repository->saveMovedExpense(ExpenseLedgerMoveMapper::toShared(
                          sharedCloud, mine->userId(), fields(QStringLiteral("c-food")), group, std::nullopt, Instant())))
                    .isSuccess());
    journal->markTargetWritten(entry);

    // The result is the number of moves completed. Since the target is marked as written, what
    // remains is to remove the source and close the entry.
    EXPECT_EQ(test::awaitTask(service->recoverPending()), 1);
    EXPECT_FALSE(personalLive(personal));
    // Recovery must not write the target a second time under another id; one row under the derived
    // id is all there may be.
    EXPECT_EQ(rowsWithCloudId(sharedCloud).size(), 1u);
    // A finished move leaves no journal entry, so a later recovery has nothing to repeat.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM ledger_move_journal")).toInt(), 0);
}

}  // namespace
}  // namespace quillet
