/*
 * Provides the fixture for entry screen tests with shared ledgers, replacing the repositories,
 * access, categories, members, attachments and connectivity with in-memory ones. One
 * MemorySharedExpenses object serves both the screen's repository and the move service's port, so
 * a move and a later read see the same rows. Tests set the public switches (failures, delays,
 * holds, access), open a screen, act on it through the helpers and then inspect the maps and
 * counters directly. The helpers that trigger work call settle before they return. The in-memory
 * data belongs to the fixture and outlives a container that a test resets.
 */
#pragma once

#include "features/entry_screen/entry_screen_test_env.h"

#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense/data/expense_ledger_move_service_provider.h"
#include "features/expense/domain/shared_ledger_move_port.h"
#include "features/expense/presentation/entry/expense_entry_ledger_moves.h"
#include "features/expense/presentation/entry/expense_entry_ledger_selector.h"
#include "features/expense/presentation/entry/shared_expense_entry_session.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "services/device/connectivity_service.h"
#include "support/refusing_shared_expenses.h"
#include "support/held_calls.h"
#include "widgets/snack_message.h"
#include "support/ready_shared_access.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quillet::test {

// Shared ledgers in memory: their expenses (also the move service's shared
// side), failing the n-th call of an operation with a message of the test's
// choosing, and counting every call.
struct MemorySharedExpenses : test::RefusingSharedExpenses {
    // Keyed by local id and shared by all groups. Deleted rows stay here with deletedAt set, so a
    // lookup has to filter them out itself.
    QMap<qint64, SharedExpense> rows;
    // Rows stored without an id get 100, 101 and so on; a row that brings its own id keeps it and
    // does not advance this counter.
    qint64 nextId = 100;
    QMap<QString, int> calls;
    QString failOp;
    // Counted from 1 per operation: with failOp "save" and failAt 2 the first save succeeds, the
    // second fails and the third succeeds again.
    int failAt = 1;
    QString failMessage = QStringLiteral("Failed to save shared expense: backend said no");
    // Makes getById throw instead of returning a Failure, for callers that must survive both. The
    // throw comes before the hold and the count, so such a call appears in neither.
    bool throwOnGet = false;
    // Holds each series as it was passed in, before ids are assigned.
    QList<QList<SharedExpense>> seriesSaved;
    HeldCalls held;

    // Operations that can fail call this first and return its Failure before touching rows, so a
    // failed call is counted but changes nothing.
    std::optional<Failure> step(const QString& op) {
        const int n = ++calls[op];
        if (op == failOp && n == failAt) return Failure(failMessage);
        return std::nullopt;
    }
    // Inserts or replaces by local id and returns the copy kept in the map, with its ids filled
    // in. The cloud id is built from the local id ("cloud-100" for id 100), so the local id has to
    // be settled first.
    SharedExpense& store(SharedExpense expense) {
        if (!expense.id) expense.id = nextId++;
        if (!expense.cloudId) expense.cloudId = QStringLiteral("cloud-%1").arg(*expense.id);
        rows.insert(*expense.id, expense);
        return rows[*expense.id];
    }
    // Seeds a row without going through step, so setting up a test neither counts as a call nor
    // triggers a planned failure.
    qint64 add(SharedExpense expense) { return *store(std::move(expense)).id; }

    QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) override {
        if (auto failed = step(QStringLiteral("save"))) co_return *failed;
        co_return Success<qint64>{*store(std::move(expense)).id};
    }
    QCoro::Task<Result<qint64>> saveInstallmentSeries(QList<SharedExpense> expenses) override {
        if (auto failed = step(QStringLiteral("series"))) co_return *failed;
        seriesSaved.append(expenses);
        std::optional<qint64> first;
        for (SharedExpense& row : expenses) {
            const qint64 id = *store(row).id;
            if (!first) first = id;
        }
        // The series is known by the id of its first row; an empty list gives 0.
        co_return Success<qint64>{first.value_or(0)};
    }
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString groupId, qint64 localId) override {
        if (throwOnGet) throw std::runtime_error("the mirror is locked");
        // The awaiter is a named local, so it lives in the coroutine's frame for as long as the
        // call is held. A held call reaches step, and with it the count, only after release.
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("getById"));
        co_await gate;
        if (auto failed = step(QStringLiteral("getById"))) co_return *failed;
        const auto found = rows.constFind(localId);
        // A row of another group or a deleted one is reported like an absent one: a success
        // holding no expense, not a Failure.
        if (found == rows.constEnd() || found->groupId != groupId || found->deletedAt) co_return Success<std::optional<SharedExpense>>{std::nullopt};
        co_return Success<std::optional<SharedExpense>>{*found};
    }
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString groupId, QDate start, QDate end, bool refreshRemote) override {
        if (auto failed = step(QStringLiteral("getExpenses"))) co_return *failed;
        // Counts a second time under a name that tells whether the remote refresh was asked for,
        // on top of the plain count made by step.
        calls[refreshRemote ? QStringLiteral("getExpenses:remote") : QStringLiteral("getExpenses:mirror")]++;
        QList<SharedExpense> found;
        for (const SharedExpense& row : rows) {
            // Both ends of the range are included, and the day is taken in local time, as it is in
            // sharedRow.
            const QDate day = QDateTime::fromMSecsSinceEpoch(row.date).date();
            if (row.groupId == groupId && !row.deletedAt && day >= start && day <= end) found.append(row);
        }
        co_return Success<QList<SharedExpense>>{found};
    }
    QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64 localId) override {
        // Answers for deleted rows too, since it looks only at whether the local id is present.
        co_return rows.contains(localId) ? rows[localId].cloudId : std::nullopt;
    }
    QCoro::Task<Result<void>> deleteExpense(QString groupId, qint64 localId, SharedDeleteActivity) override {
        if (auto failed = step(QStringLiteral("delete"))) co_return *failed;
        // The time itself carries no meaning: the lookups here only ask whether deletedAt is set.
        rows[localId].deletedAt = Instant::fromMillisecondsSinceEpoch(1);
        co_return Success<void>{};
    }
    QCoro::Task<Result<int>> deleteInstallmentSeries(QString groupId, QString installmentGroupId) override {
        if (auto failed = step(QStringLiteral("deleteSeries"))) co_return *failed;
        int count = 0;
        for (SharedExpense& row : rows) {
            // Rows deleted earlier are passed over, so the returned count covers only what this
            // call deleted.
            if (row.installmentGroupId == installmentGroupId && !row.deletedAt) {
                row.deletedAt = Instant::fromMillisecondsSinceEpoch(1);
                ++count;
            }
        }
        co_return Success<int>{count};
    }

    // ---- the move service's shared side ----
    QCoro::Task<Result<qint64>> saveMovedExpense(SharedExpense expense) override {
        if (auto failed = step(QStringLiteral("saveMoved"))) co_return *failed;
        // Source and target rows share one map. Without dropping the local id, a move between two
        // shared ledgers would overwrite its own source instead of adding a row. A cloud id
        // already set is kept.
        expense.id.reset();
        co_return Success<qint64>{*store(std::move(expense)).id};
    }
    QCoro::Task<Result<std::optional<SharedExpense>>> getByCloudId(QString cloudId, QString groupId) override {
        for (const SharedExpense& row : rows)
            if (row.cloudId == cloudId && row.groupId == groupId && !row.deletedAt) co_return Success<std::optional<SharedExpense>>{row};
        co_return Success<std::optional<SharedExpense>>{std::nullopt};
    }
};

// Photo memos of shared ledgers in memory; a file named "broken..." cannot be attached.
struct MemoryAttachments : ExpenseAttachmentStore {
    // Entries are only ever added, since both soft deletes do nothing. That keeps the ids made
    // from the list's size ("att-1", "att-2") unique.
    QList<ExpenseAttachment> stored;
    QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString expenseCloudId) override {
        QList<ExpenseAttachment> found;
        for (const ExpenseAttachment& attachment : stored)
            if (attachment.expenseCloudId == expenseCloudId) found.append(attachment);
        co_return found;
    }
    QCoro::Task<Grouped> getAllActiveGrouped() override { co_return Grouped{}; }
    QCoro::Task<ExpenseAttachment> insert(QString expenseCloudId, QString fileName) override {
        // Throws before anything is stored, so a refused file leaves no entry behind.
        if (fileName.startsWith(QStringLiteral("broken"))) throw std::runtime_error("upload refused");
        ExpenseAttachment attachment;
        attachment.id = QStringLiteral("att-%1").arg(stored.size() + 1);
        attachment.expenseCloudId = expenseCloudId;
        attachment.fileName = fileName;
        stored.append(attachment);
        co_return attachment;
    }
    QCoro::Task<void> softDelete(ExpenseAttachment) override { co_return; }
    QCoro::Task<void> softDeleteByExpense(QString) override { co_return; }
};

// The entry screen with two shared ledgers ("g1" Home, "g2" Trip) in
// memory, their categories, members, a connectivity fake and the ledger
// move service over the personal database and the memory ledgers.
class SharedEntryTest : public EntryScreenTest {
protected:
    std::vector<Override> extraOverrides() override {
        // The lambdas capture the fixture and read its fields when the provider runs, so a test
        // can change access, categories or members and have the next load see it.
        return {
            sharedExpenseRepositoryProvider.overrideWithValue(shared),
            sharedLedgerMovePortProvider.overrideWithValue(shared),
            sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> { return accessNow(this); }),
            sharedCategoriesRemoteProvider.overrideWith(
                [this](Ref&, const QString& groupId) -> QCoro::Task<QList<SharedCategory>> { return categoriesOf(this, groupId); }),
            sharedLedgerMembersProvider.overrideWith([this](Ref&, const QString&) -> QCoro::Task<Result<QList<SharedLedgerMember>>> {
                return membersNow(this);
            }),
            sharedExpenseAttachmentStoreFactoryProvider.overrideWithValue(
                [this](ProviderContainer&, const QString&) -> std::shared_ptr<ExpenseAttachmentStore> { return attachments; }),
            connectivityServiceProvider.overrideWith([this](Ref&) {
                auto source = std::make_unique<FakeConnectivitySource>();
                // The pointer must be taken before the move below empties source. The service owns
                // the object; the fixture only borrows it.
                network = source.get();
                return std::make_shared<ConnectivityService>(std::move(source));
            }),
        };
    }

    // Coroutines of their own: a capturing lambda's captures die at its first suspension.
    static QCoro::Task<SharedLedgerAccess> accessNow(SharedEntryTest* test) {
        SharedLedgerAccess copy = test->access;
        co_return copy;
    }
    // groupId is taken by value because the coroutine may suspend in the delay, and the reference
    // handed to the calling lambda need not last that long.
    static QCoro::Task<QList<SharedCategory>> categoriesOf(SharedEntryTest* test, QString groupId) {
        if (test->categoriesDelayMs > 0) co_await delay(test->categoriesDelayMs);
        // Both the failure switch and the categories are read after the delay, so a change made
        // while a load is waiting affects that load.
        if (test->categoriesFail) throw Error(QStringLiteral("backend down"));
        QList<SharedCategory> copy = test->categories.value(groupId);
        co_return copy;
    }
    static QCoro::Task<Result<QList<SharedLedgerMember>>> membersNow(SharedEntryTest* test) {
        QList<SharedLedgerMember> copy = test->members;
        co_return Success<QList<SharedLedgerMember>>{copy};
    }

    // Only g1 and g2 have names here, so a test that uses another group id gets no name for it
    // from this map.
    static SharedLedgerAccessReady ready(QStringList ids, const QString& selected) {
        return test::readyAccess(ids, selected, {{QStringLiteral("g1"), QStringLiteral("Home")}, {QStringLiteral("g2"), QStringLiteral("Trip")}});
    }
    void changeAccess(SharedLedgerAccess value) {
        // The new value has to be in place before the invalidation, because the provider reads
        // this field when it is built again. A container must exist, so open a screen first.
        access = std::move(value);
        container->invalidate(sharedLedgerAccessProvider);
        settle();
    }

    // A new entry in a shared ledger.
    ExpenseEntryScreen& openNew(const QString& groupId = QStringLiteral("g1")) {
        ExpenseEntryScreenInputs inputs;
        inputs.initialLedger = LedgerRef::shared(groupId);
        inputs.sharedAccess = ready({QStringLiteral("g1"), QStringLiteral("g2")}, groupId);
        inputs.accountUserId = QStringLiteral("user-1");
        return open(inputs);
    }
    // The edit of a stored shared expense of "g1".
    ExpenseEntryScreen& openEdit(qint64 localId, ExpenseEntryScreenInputs inputs = {}) {
        // The expense id and the access list are set whatever the caller passed. Other inputs,
        // such as queueEditMode, are kept, and an account given by the caller wins over user-1.
        inputs.sharedExpenseId = localId;
        inputs.sharedAccess = ready({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1"));
        if (!inputs.accountUserId) inputs.accountUserId = QStringLiteral("user-1");
        return open(inputs);
    }
    SharedExpense sharedRow(const QString& store, double amount, const QString& groupId = QStringLiteral("g1")) const {
        SharedExpense row;
        row.groupId = groupId;
        row.store = store;
        row.amount = amount;
        // The category has to belong to the row's group. Anything but g1 is given the category of
        // g2.
        row.sharedCategoryId = groupId == QStringLiteral("g1") ? QStringLiteral("s-food") : QStringLiteral("t-food");
        // A fixed local time, so rows made here fall on the same day and can count as alike in a
        // duplicate check.
        row.date = QDateTime(QDate(2026, 3, 9), QTime(9, 30)).toMSecsSinceEpoch();
        // The author differs from user-1, the account that openNew and openEdit use by default, so
        // by default the screen edits an expense recorded by somebody else.
        row.createdByUserId = QStringLiteral("user-2");
        return row;
    }

    QString snackText() const { return SnackMessage::of(screen->window())->text(); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Clicks a button of the open dialog of that name.
    void answer(const QString& dialogName, const QString& buttonName) {
        QDialog* dialog = openDialog(dialogName);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on with the dialog unanswered.
        ASSERT_NE(dialog, nullptr) << dialogName.toStdString();
        auto* pressed = dialog->findChild<QPushButton*>(buttonName);
        ASSERT_NE(pressed, nullptr) << buttonName.toStdString();
        pressed->click();
        // Runs what the click started, so a follow-up dialog or message is there when this
        // returns.
        settle();
    }
    QString dialogText(const QString& dialogName) const {
        QDialog* dialog = openDialog(dialogName);
        // A dialog that is not open reads as empty text, so a check with contains fails cleanly
        // instead of crashing.
        if (!dialog) return {};
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
        return texts.join(u'\n');
    }
    // Calls the save handler directly, so it says nothing about whether the button is enabled.
    void tapSave() {
        fireAndForget(screen->onSaveTapped(), QStringLiteral("test"));
        settle();
    }

    std::shared_ptr<MemorySharedExpenses> shared = std::make_shared<MemorySharedExpenses>();
    std::shared_ptr<MemoryAttachments> attachments = std::make_shared<MemoryAttachments>();
    SharedLedgerAccess access = ready({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1"));
    // Matching across ledgers goes by name: 식비 exists in both groups under different ids, while 여행
    // exists only in g1. Tests of carried and cleared categories depend on this difference.
    QMap<QString, QList<SharedCategory>> categories{
        {QStringLiteral("g1"), {{QStringLiteral("s-food"), QStringLiteral("g1"), QStringLiteral("식비"), {}, true},
                                {QStringLiteral("s-trip"), QStringLiteral("g1"), QStringLiteral("여행")}}},
        {QStringLiteral("g2"), {{QStringLiteral("t-food"), QStringLiteral("g2"), QStringLiteral("식비")}}}};
    // Read at each load. Above zero, a load completes only once the test's clock has moved that
    // far.
    qint64 categoriesDelayMs = 0;
    bool categoriesFail = false;
    QList<SharedLedgerMember> members{{QStringLiteral("user-1"), QStringLiteral("Mina"), QStringLiteral("member")},
                                      {QStringLiteral("user-2"), QStringLiteral("jun@example.com"), QStringLiteral("owner")}};
    // Null until the connectivity provider is first read, and stale once its container is reset,
    // until a new container creates the service again.
    FakeConnectivitySource* network = nullptr;
};

}  // namespace quillet::test
