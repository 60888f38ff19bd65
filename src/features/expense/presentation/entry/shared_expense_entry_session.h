#pragma once

#include "features/batch/domain/duplicate_check_result.h"
#include "features/expense/presentation/entry/shared_entry_host.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/state/provider_container.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

// The shared-ledger side of the entry screen: which shared ledger the form
// may write, loading an edited shared expense into the form, saving a new,
// edited or instalment expense into a shared ledger (with its draft photo
// memos), the duplicate check there, deleting one expense or a series, and
// the fallback to the main ledger when the chosen one becomes inaccessible.
// Every step after an await first checks that the screen is still there.
class SharedExpenseEntrySession {
public:
    explicit SharedExpenseEntrySession(SharedEntryHost& host);

    // The ledger a screen with these inputs starts on.
    static LedgerRef startingLedger(const ExpenseEntryScreenInputs& inputs);

    // ---- what the screen shows ----
    bool isEditMode() const { return _host.entryInputs().sharedExpenseId.has_value(); }
    // The ledger of the edited expense; none for a new entry. Never changes.
    const std::optional<LedgerRef>& originalLedger() const { return _originalLedger; }
    const std::optional<SharedExpense>& editingExpense() const { return _editing; }
    // While the edited expense is not in the form yet.
    bool isLoadPending() const { return isEditMode() && (_isLoading || !_loadFinished); }
    const std::optional<QString>& loadError() const { return _loadError; }
    bool isSaving() const { return _isSaving; }
    QList<SharedLedgerGroup> knownGroups() const;
    QString ledgerName(const LedgerRef& ledger) const;
    // The target ledger's category with that id, as the shared categories are
    // loaded now; none for the main ledger or while they load.
    std::optional<SharedCategory> selectedSharedCategory(const QString& categoryId) const;
    // The shared categories of a group as loaded now; none while they load.
    std::optional<QList<SharedCategory>> loadedCategories(const QString& groupId) const;
    // The group's categories, waiting for them when they have not loaded; throws when they cannot be loaded.
    QCoro::Task<QList<SharedCategory>> categoriesOf(QString groupId);
    std::optional<QString> currentUserId() const;
    // The form's payment method when the ledger knows it (deleted ones too); else none.
    std::optional<QString> paymentMethodIdForSave(const ExpenseEntryReady& form) const;
    // The name of the member who recorded the edited expense, when they belong to the target ledger.
    std::optional<QString> authorName() const;

    // ---- called on every render ----
    // Starts the load of the edited expense once the form is ready; keeps the
    // shared values the form shows (access, categories, members) listened to.
    void onRender();

    // ---- actions ----
    QCoro::Task<void> save();
    // Against the target ledger's expenses of the form's day in the local
    // mirror; none for the main ledger or when they cannot be read.
    QCoro::Task<std::optional<DuplicateCheckResult>> checkDuplicate();
    QCoro::Task<void> confirmDelete();
    // The receipt image of the edited expense was removed (and saved so).
    void dropEditingImage() {
        if (_editing) _editing->imagePath.reset();
    }

    // "inst_" + milliseconds + "_" + 0-9999.
    static QString newInstallmentGroupId();

private:
    enum class SaveKind { newSingle, newSeries, edit };

    const ExpenseEntryReady* form() const;
    void scheduleLoadIfNeeded();
    QCoro::Task<void> loadForEdit();
    void applyToForm(const SharedExpense& expense);
    void reconcileLedgerWithAccess();
    void listenToShownValues();
    QCoro::Task<Result<qint64>> saveSingle(SharedCategory category, QString userId, QString groupId, QString store);
    QCoro::Task<Result<qint64>> saveSeries(SharedCategory category, QString userId, QString groupId, QString store,
                                           std::shared_ptr<std::optional<QString>> firstCloudId);
    QCoro::Task<void> commitDraftMemoPhotos(std::optional<QString> cloudId, QString groupId);
    QCoro::Task<void> confirmSingleDelete();
    QCoro::Task<void> deleteExpense(qint64 localId);
    QCoro::Task<void> deleteSeries(QString groupId, QString installmentGroupId);
    // Both deletions: the busy flag around the backend call, then on success
    // the data-version rise and the log; a failure shows its message.
    void beginDelete();
    bool finishDelete(const std::optional<QString>& failure);
    void showError(const QString& text);

    SharedEntryHost& _host;
    std::optional<LedgerRef> _originalLedger;
    std::optional<SharedExpense> _editing;
    bool _isLoading = false;
    bool _loadFinished = false;
    bool _loadScheduled = false;
    std::optional<QString> _loadError;
    bool _isSaving = false;
    bool _fallbackScheduled = false;
    // Made for a new series; a retry after a failed save writes the same group.
    std::optional<QString> _pendingInstallmentGroupId;

    Subscription _accessSubscription;
    std::optional<QString> _categoriesGroup;
    Subscription _categoriesSubscription;
    std::optional<QString> _membersGroup;
    Subscription _membersSubscription;
};

}  // namespace quillet
