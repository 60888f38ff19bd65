// The entry screen's hooks into its shared-ledger side: the ledger row, the
// author line, the Delete / Save row, the pages of a shared expense that is
// still loading or failed to load, and the save path of a shared ledger.

#include "features/expense/presentation/entry/expense_entry_screen.h"

#include "base/fire_and_forget.h"
#include "features/expense/presentation/entry/entry_save_actions.h"
#include "features/expense/presentation/entry/expense_duplicate_warning_dialog.h"
#include "features/expense/presentation/entry/expense_entry_ledger_moves.h"
#include "features/expense/presentation/entry/expense_entry_ledger_selector.h"
#include "features/expense/presentation/entry/expense_entry_rows.h"
#include "features/expense/presentation/entry/shared_expense_entry_session.h"
#include "features/expense/presentation/entry/shared_receipt_image_section.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/shared_entry_texts.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {
const QString kSharedEntryTag = QStringLiteral("ExpenseEntry");
}  // namespace

// The row starts hidden, and renderSharedRows() shows it once at least one shared group is known.
// The tap handler looks up the selector when tapped, not when the row is built.
void ExpenseEntryScreen::buildLedgerRow(QVBoxLayout* card) {
    _ledgerField = new EntryLedgerField;
    _ledgerField->row()->setTapAction([this] { _ledgerSelector->onFieldTapped(); });
    _ledgerField->hide();
    card->addWidget(_ledgerField);
}

void ExpenseEntryScreen::buildAuthorLine(QVBoxLayout* card) {
    _authorLine = new QLabel;
    _authorLine->setObjectName(QStringLiteral("expense_entry_author_line"));
    // Plain text keeps a name that contains markup from being interpreted as rich text.
    _authorLine->setTextFormat(Qt::PlainText);
    _authorLine->setContentsMargins(20, 6, 20, 8);
    _authorLine->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px;"));
    _authorLine->hide();
    card->addWidget(_authorLine);
}

// Places the existing save button in a row with a delete button. Deletion goes to the shared
// session, which asks before it acts.
QWidget* ExpenseEntryScreen::buildSaveActions(QWidget* parent) {
    _saveActions = new EntrySaveActions(_saveButton, parent);
    connect(_saveActions->deleteButton(), &QPushButton::clicked, this, [this] { fireAndForget(_shared->confirmDelete(), kSharedEntryTag); });
    return _saveActions;
}

// Returns true when an error or loading page has been put up in place of the form. The session's
// render hook runs first, so that the state read below is the one it leaves behind.
bool ExpenseEntryScreen::renderSharedLoad() {
    _shared->onRender();
    // An error is tested before the pending load, so a failure is shown even if the load still
    // counts as pending.
    if (const std::optional<QString>& error = _shared->loadError()) {
        _errorText->setText(*error);
        _body->setCurrentWidget(_errorPage);
        return true;
    }
    if (_shared->isLoadPending()) {
        _body->setCurrentWidget(_loadingPage);
        return true;
    }
    return false;
}

// Builds a text that changes whenever the ledger or the list of groups does. Two groups add
// "|g1=Home|g2=Trip" after the ledger, so a rename or a new order also gives a different key.
QString ExpenseEntryScreen::ledgerPanelKey() const {
    QString key = _ledger.toString();
    for (const SharedLedgerGroup& group : _shared->knownGroups()) key += u'|' + group.id + u'=' + group.name;
    return key;
}

// Nothing remembered gives nullopt, which stays distinct from a remembered empty id.
std::optional<QString> ExpenseEntryScreen::rememberedCategory(const LedgerRef& ledger) const {
    const auto found = _categoryIdByLedger.constFind(ledger);
    if (found == _categoryIdByLedger.constEnd()) return std::nullopt;
    return *found;
}

void ExpenseEntryScreen::renderSharedRows(const ExpenseEntryReady& form) {
    const QList<SharedLedgerGroup> groups = _shared->knownGroups();
    _ledgerField->setVisible(!groups.isEmpty());
    if (!groups.isEmpty()) {
        const bool locked = _moves->lockReason().has_value();
        _ledgerField->render(shared_entry::ledgerName(_ledger, groups), _ledger.isShared(), locked,
                             _steps->activeStep() == EntryStepController::kLedger);
    }

    // In a shared ledger the id refers to the group's own categories. An id that is not found
    // there clears the text, so no name from another ledger is left standing.
    if (_ledger.isShared() && !form.categoryId.isEmpty()) {
        const std::optional<SharedCategory> category = _shared->selectedSharedCategory(form.categoryId);
        _categoryText->setText(category ? category->name : QString());
    }

    const std::optional<QString> author = _shared->authorName();
    _authorLine->setVisible(author.has_value());
    if (author) _authorLine->setText(shared_entry::authorLineText(*author));

    if (form.errorMessage) _errorBox->setText(shared_entry::localizedErrorMessage(*form.errorMessage));

    // Busy covers work in progress and changes the label to an ellipsis. The processing flag only
    // disables the button, so its label stays while the duplicate question is open.
    const bool busy = form.isSaving || _shared->isSaving() || _moves->isMoving();
    _saveButton->setEnabled(form.canSave() && !busy && !_isProcessing);
    if (busy) _saveButton->setText(QStringLiteral("…"));
    const std::optional<QString> moveTarget = _moves->isPending() ? std::optional<QString>(_shared->ledgerName(_ledger)) : std::nullopt;
    // Queue-edit mode keeps its save button alone in the bar over the page.
    if (_saveActions) {
        _saveActions->render(_shared->isEditMode(), !busy && !_isProcessing, busy, moveTarget);
        // isHidden() reads the button's own flag. isVisible() would also be false whenever a
        // parent is hidden, including this row itself.
        _saveActions->setVisible(!_saveButton->isHidden());
    }

    // The receipt of the edited shared expense, once it is loaded.
    const std::optional<SharedExpense>& edited = _shared->editingExpense();
    // Built once, and only if the screen was not opened with an image of its own. The pointer test
    // keeps later renders from adding a second section.
    if (!_inputs.imagePath && !_receiptSection && edited && !edited->imagePath.value_or(QString()).isEmpty()) {
        _receiptSection = new SharedReceiptImageSection(_container, *edited, [this] { _shared->dropEditingImage(); });
        _receiptSectionHost->layout()->addWidget(_receiptSection);
        _receiptSectionHost->setVisible(true);
    }
}

QCoro::Task<void> ExpenseEntryScreen::saveIntoSharedLedger() {
    if (_shared->isEditMode()) {
        // An edit is saved without the duplicate question.
        co_await _shared->save();
        co_return;
    }
    if (_isProcessing) co_return;
    QPointer<ExpenseEntryScreen> self(this);
    _isProcessing = true;
    render();
    std::optional<DuplicateCheckResult> check;
    try {
        // An empty result means that no check could be made, and the save then goes on without a
        // question. An exception is different: the flag is cleared and it passes on to the caller,
        // so nothing is saved.
        std::optional<DuplicateCheckResult> result = co_await _shared->checkDuplicate();
        check = std::move(result);
    } catch (const std::exception&) {
        if (self) {
            _isProcessing = false;
            render();
        }
        throw;
    }
    if (!self) co_return;
    // Still processing while the question is open: a second tap asks nothing.
    bool confirmed = true;
    if (check && check->isDuplicate) {
        const bool anyway = co_await ExpenseDuplicateWarningDialog::ask(this, *check);
        confirmed = anyway;
    }
    if (!self) co_return;
    // Cleared for both answers, so a refusal makes the form usable again. During the save itself
    // the session's own saving state keeps the button disabled.
    _isProcessing = false;
    render();
    if (!confirmed) co_return;
    co_await _shared->save();
}

}  // namespace quillet
