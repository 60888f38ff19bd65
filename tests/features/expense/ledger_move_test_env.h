/*
 * Sets up moves of one expense between a personal and a shared ledger, with the shared ledger, the
 * clock and the push target standing in for the real ones. A test seeds a source expense, builds a
 * request and runs it through the service, then checks rows, receipt files and the journal. The
 * database comes from the base fixture, and both seeding methods write into the receipts folder,
 * so SetUp has to run before them. The ports, the journal and the service are wired together
 * through one set of dependencies.
 */
#pragma once

#include "expense_store_test_env.h"
#include "in_memory_shared_ledger.h"

#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_data_source_ledger_move_port.h"
#include "features/expense/data/expense_ledger_move_journal.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/ledger_move_images.h"
#include "features/expense/domain/expense_ledger_move_mapper.h"
#include "features/expense/domain/expense_ledger_move_service.h"
#include "platform/clock/fake_clock.h"

#include <QDir>

#include <memory>

namespace quillet::test {

// A personal ledger on a real SQLite file, shared ledgers in memory, the
// real journal and image copies, and one expense to move on either side
// (cloud id "src-cloud", receipt "r.jpg", photo memo "m.jpg").
class LedgerMoveTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        receipts = openReceiptsFolder();
        clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
        // The service gets its own set of dependencies here. A test that later points the journal,
        // shared or personalPort member at another object has to build the service again for that
        // to count.
        service = std::make_unique<ExpenseLedgerMoveService>(dependencies());
    }

    ExpenseLedgerMoveService::Dependencies dependencies() {
        ExpenseLedgerMoveService::Dependencies deps;
        deps.personal = personalPort;
        deps.shared = shared;
        deps.journal = journal;
        deps.copyImage = [](std::optional<QString> name) { return copyLedgerMoveImage(std::move(name)); };
        deps.discardImage = [](const QString& name) { discardLedgerMoveImage(name); };
        // Asked for a ledger, this looks at the members at the time of the call, so
        // personalStoreOverride can still be set after SetUp. A shared ledger is answered first
        // and never sees the override.
        deps.attachmentStore = [this](const LedgerRef& ledger) -> std::shared_ptr<ExpenseAttachmentStore> {
            if (ledger.isShared()) return shared->attachmentsOf(*ledger.sharedGroupId);
            if (personalStoreOverride) return personalStoreOverride;
            return personalMemos;
        };
        return deps;
    }

    qint64 personalSource(const QString& cloudId = "src-cloud", const QString& receipt = "r.jpg", const QString& memo = "m.jpg") {
        writeFile(receipts + "/" + receipt);
        writeFile(receipts + "/" + memo);
        // The row starts as already synced (is_dirty 0), so a dirty mark found later comes from
        // the move.
        const qint64 id = insertRow("Lunch", localMs(QDate(2025, 3, 9)), {{"cloud_id", cloudId}, {"imagePath", receipt}, {"is_dirty", 0}});
        awaitTask(personalMemos->insert(cloudId, memo));
        // Inserting the memo goes through the real data source, which records a push. Clearing
        // here leaves only the pushes the move itself causes.
        push.pushes.clear();
        return id;
    }
    // Row and memo are tied by the group and the cloud id alone, so both have to be given the same
    // values.
    qint64 sharedSource(const QString& groupId = "g-1", const QString& cloudId = "src-cloud") {
        writeFile(receipts + "/r.jpg");
        writeFile(receipts + "/m.jpg");
        SharedExpense row;
        row.groupId = groupId;
        row.cloudId = cloudId;
        row.store = "Lunch";
        row.amount = 9000;
        row.imagePath = "r.jpg";
        shared->attachmentsOf(groupId)->add(cloudId, "m.jpg");
        return shared->add(row);
    }
    // The store name differs from the seeded "Lunch", so a test can tell a row written from the
    // request from a plain copy of the source.
    static ExpenseLedgerMoveFields fields() {
        ExpenseLedgerMoveFields values;
        values.store = "Moved lunch";
        values.amount = 9000;
        values.date = QDateTime(QDate(2025, 3, 9), QTime(12, 0));
        values.memo = "note";
        values.imagePath = "r.jpg";
        values.categoryId = "food";
        return values;
    }
    ExpenseLedgerMoveRequest request(LedgerRef source, LedgerRef target, qint64 localId) {
        return {std::move(source), std::move(target), localId, fields(), QString("user-1")};
    }
    Result<ExpenseLedgerMoveOutcome> move(const ExpenseLedgerMoveRequest& request) { return awaitTask(service->move(request)); }

    QStringList receiptFiles() const { return QDir(receipts).entryList(QDir::Files, QDir::Name); }
    int journalRows() { return database->queryValue("SELECT COUNT(*) FROM ledger_move_journal").toInt(); }
    // Makes one kind of write fail: "when" is the trigger's timing and table, such as BEFORE
    // INSERT ON a table, and SQLite then aborts the statement with the given message. Each trigger
    // name can be used once per database.
    void refuse(const QString& name, const QString& when) {
        database->exec("CREATE TRIGGER " + name + " " + when + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }

    // Holds for the default source id only; a test that seeds another cloud id has to derive its
    // own target.
    const QString targetCloud = ExpenseLedgerMoveService::targetCloudIdFor("src-cloud");
    FakeClock clock;
    QString receipts;
    RecordingPushTarget push;
    // Members are built in the order they are declared, so the context has to stay above the data
    // sources that take it.
    ExpenseStoreContext context{.pushTarget = [this] { return &push; }};
    std::shared_ptr<ExpenseDataSource> dataSource = std::make_shared<ExpenseDataSource>(context);
    std::shared_ptr<ExpenseAttachmentDataSource> personalMemos = std::make_shared<ExpenseAttachmentDataSource>(context);
    std::shared_ptr<PersonalLedgerMovePort> personalPort =
        std::make_shared<ExpenseDataSourceLedgerMovePort>(std::make_shared<ExpenseRepositoryImpl>(dataSource), dataSource);
    std::shared_ptr<ExpenseAttachmentStore> personalStoreOverride;  // what the move sees of the personal memos
    std::shared_ptr<InMemorySharedLedger> shared = std::make_shared<InMemorySharedLedger>();
    std::shared_ptr<ExpenseLedgerMoveJournal> journal = std::make_shared<ExpenseLedgerMoveJournal>();
    std::unique_ptr<ExpenseLedgerMoveService> service;
};

}  // namespace quillet::test
