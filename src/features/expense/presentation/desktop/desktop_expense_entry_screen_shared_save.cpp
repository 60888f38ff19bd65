// The save of a new expense into a shared ledger, which
// DesktopExpenseEntryScreen writes itself: one row, or one row per month of
// an instalment series.
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"

#include "base/log.h"
#include "core/time/instant.h"
#include "features/batch/domain/duplicate_detection_service.h"
#include "features/expense/domain/installment_calculator.h"
#include "features/expense/domain/shared_expense_edit_builder.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/shared_entry_texts.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "l10n/app_language.h"
#include "models/expense_input_source.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QHash>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kDesktopExpenseEntryScreenSharedSaveTag = QStringLiteral("DesktopExpenseEntry");


}  // namespace

// Shows a dialog with two buttons and waits for it to close. The answer starts as false and only
// the yes button sets it, so cancelling or closing the dialog in another way means no.
QCoro::Task<bool> DesktopExpenseEntryScreen::askYesNo(QString name, QString title, QString body, QString yesKey, QString yesText) {
    // The answer is shared with the button's handler, so it stays valid for whichever of the two,
    // dialog or coroutine, lives longer.
    auto answer = std::make_shared<bool>(false);
    auto* dialog = new ExpenseEntryDialogFrame(this, name);
    dialog->addTitle(title);
    dialog->addText(body);
    dialog->addButton(QStringLiteral("cancelButton"), tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                      ExpenseEntryDialogFrame::Style::plain, {});
    dialog->addButton(yesKey, yesText, ExpenseEntryDialogFrame::Style::filled, [answer] { *answer = true; });
    co_await runDialog(dialog);
    co_return *answer;
}

// Looks for a similar expense in the shared ledger before a save. An empty result means that no
// check was made: the ledger is personal, or its rows could not be read. The form is taken by
// value so that it survives the await.
QCoro::Task<std::optional<DuplicateCheckResult>> DesktopExpenseEntryScreen::checkSharedDuplicate(ExpenseEntryReady form) {
    if (!_ledger.sharedGroupId) co_return std::nullopt;
    const QString groupId = *_ledger.sharedGroupId;
    // The range starts and ends on the form's own day, so only rows of that calendar day are
    // compared.
    const QDate day = form.date.date();
    std::optional<Result<QList<SharedExpense>>> read;
    // The read can fail by throwing or by returning a failed Result; both lead to the same
    // unchecked save below.
    try {
        const std::shared_ptr<SharedExpenseRepository> repository = _container.read(sharedExpenseRepositoryProvider);
        QCoro::Task<Result<QList<SharedExpense>>> reading = repository->getExpenses(groupId, day, day, false);
        read = co_await std::move(reading);
    } catch (...) {
        read.reset();
    }
    // A day that cannot be read lets the save go on unchecked.
    if (!read || read->isFailure()) co_return std::nullopt;
    // The shared rows are turned into Expense values because checkDuplicateIn compares those.
    const QList<Expense> expenses = DuplicateDetectionService::fromSharedExpenses(read->value());
    // The comparison uses amountToStore(), the same amount a single row is written with in
    // saveSharedExpense.
    co_return _container.read(duplicateDetectionServiceProvider)
        ->checkDuplicateIn(expenses, form.date.toMSecsSinceEpoch(), form.store, form.amountToStore());
}

// Runs in a fixed order: account, ledger and category are checked, then the rows are written, then
// draft photos are attached, and last the change is announced and the screen closed. A failed
// check or write shows a message and returns with the form still open.
QCoro::Task<void> DesktopExpenseEntryScreen::saveSharedExpense(ExpenseEntryReady form) {
    QPointer<DesktopExpenseEntryScreen> self(this);
    const std::optional<QString> groupId = _ledger.sharedGroupId;
    const std::optional<QString> userId = currentUserId();
    if (!groupId || !userId) {
        showSnack(shared_entry::accountRequiredText(), true);
        co_return;
    }
    bool known = false;
    // The target ledger must still be among the user's known groups, otherwise nothing is written.
    for (const SharedLedgerGroup& group : knownGroups()) known = known || group.id == *groupId;
    if (!known) {
        showSnack(shared_entry::ledgerUnavailableText(), true);
        co_return;
    }
    // Categories already loaded are used at once; only without them does the save wait for the
    // remote provider.
    std::optional<QList<SharedCategory>> categories = loadedSharedCategories(*groupId);
    if (!categories) {
        try {
            QCoro::Task<QList<SharedCategory>> loading = _container.future(sharedCategoriesRemoteProvider(*groupId));
            categories = co_await std::move(loading);
        } catch (...) {
            log::warning(kDesktopExpenseEntryScreenSharedSaveTag, QStringLiteral("shared categories failed to load: ") + describeException(std::current_exception()));
            categories.reset();
        }
        // The wait may have outlived the screen, and the message below needs it.
        if (!self) co_return;
    }
    std::optional<SharedCategory> category;
    // The chosen id must belong to this group's list. An id from elsewhere leaves category empty
    // and stops the save with the same message as a failed load.
    if (categories)
        for (const SharedCategory& candidate : *categories)
            if (candidate.id == form.categoryId) category = candidate;
    if (!category) {
        showSnack(shared_entry::categoriesLoadFailedText(), true);
        co_return;
    }

    // An empty store is saved under the category's name, so an entry in Food without a store is
    // stored as Food. The form's store placeholder shows the chosen category's name in the same
    // way.
    const QString store = form.store.isEmpty() ? category->name : form.store;
    const std::optional<QString> paymentMethodId = paymentMethodIdForSave(form);
    // Read once, so the row or series and the series id made from it share one moment.
    const Instant now = Instant::fromDateTime(Clock::current().now());
    const int months = form.installmentMonths.value_or(0);
    const std::shared_ptr<SharedExpenseRepository> repository = _container.read(sharedExpenseRepositoryProvider);
    bool saved = false;
    QString failure;
    // The photos need a cloud id. A series knows it before the write, while a single row yields
    // only a local id that is looked up afterwards.
    std::optional<QString> firstCloudId;
    std::optional<qint64> newLocalId;
    try {
        // No instalment (0) and one month (1) both give a single row; a series starts at two
        // months.
        if (months < 2) {
            SharedExpenseEditBuilder::Form row;
            row.aiSuggestedCategoryId = form.aiSuggestedCategoryId;
            row.currentUserId = *userId;
            row.date = form.date;
            row.groupId = *groupId;
            row.inputSource = form.inputSource;
            row.amount = form.amountToStore();
            row.isExcludedFromBudget = form.isExcludedFromBudget;
            row.items = form.items;
            row.memo = form.memo;
            row.newInstallmentGroupId = [] { return InstallmentCalculator::newGroupId(); };
            row.now = now;
            row.paymentMethodId = paymentMethodId;
            row.receiptImagePath = form.receiptImagePath;
            row.sharedCategoryId = category->id;
            row.store = store;
            QCoro::Task<Result<qint64>> writing = repository->saveExpense(SharedExpenseEditBuilder::build(row));
            const Result<qint64> written = co_await std::move(writing);
            saved = written.isSuccess();
            // A successful write returns the new row's local id, kept for the cloud id lookup
            // below.
            if (saved) newLocalId = written.value();
            else failure = written.message();
        } else {
            // One group id for every attempt: the rows' cloud ids follow from
            // it, so a retry after a failure writes the same rows again.
            if (!_sharedInstallmentGroupId)
                _sharedInstallmentGroupId = QString::number(now.toDateTime().toMSecsSinceEpoch()) + QLatin1Char('-') +
                                            QString::number(qHash(*userId));
            SharedExpenseEditBuilder::SeriesForm series;
            series.aiSuggestedCategoryId = form.aiSuggestedCategoryId;
            // The amounts are worked out from the total and the number of months, whereas a single
            // row takes amountToStore().
            series.amounts = InstallmentCalculator::getInstallmentAmounts(form.amount, months);
            series.firstDate = form.date;
            series.currentUserId = *userId;
            series.groupId = *groupId;
            series.inputSource = form.inputSource;
            series.installmentGroupId = *_sharedInstallmentGroupId;
            series.isExcludedFromBudget = form.isExcludedFromBudget;
            series.items = form.items;
            series.memo = form.memo;
            series.now = now;
            series.paymentMethodId = paymentMethodId;
            series.receiptImagePath = form.receiptImagePath;
            series.sharedCategoryId = category->id;
            series.store = store;
            const QList<SharedExpense> rows = SharedExpenseEditBuilder::buildInstallmentSeries(series);
            // Payment 1 receives the photos. The test is needed because first() may not be called
            // on an empty list.
            if (!rows.isEmpty()) firstCloudId = rows.first().cloudId;
            QCoro::Task<Result<qint64>> writing = repository->saveInstallmentSeries(rows);
            const Result<qint64> written = co_await std::move(writing);
            saved = written.isSuccess();
            if (!saved) failure = written.message();
        }
    } catch (...) {
        // An exception ends like a failed Result: not saved, with a text for the log and the
        // message.
        saved = false;
        failure = describeException(std::current_exception());
    }
    if (!self) co_return;
    if (!saved) {
        log::warning(kDesktopExpenseEntryScreenSharedSaveTag, QStringLiteral("shared save failed: ") + failure);
        // The screen stays open with its input, so the user can try again; for a series
        // _sharedInstallmentGroupId is still set then.
        showSnack(shared_entry::sharedWriteFailureText(failure, shared_entry::saveFailedText()), true);
        co_return;
    }
    // The id has served its purpose once the rows are written; the next series must get a new one
    // or its rows would take the same cloud ids.
    _sharedInstallmentGroupId.reset();
    // Draft photo memos go to the new row, or to payment 1 of a series.
    bool photosAttached = true;
    if (!_drafts.names().isEmpty()) {
        if (newLocalId) {
            QCoro::Task<std::optional<QString>> lookingUp = repository->cloudIdForLocalId(*newLocalId);
            // The lookup may find no cloud id; the empty value is handed on to commitDrafts as it
            // is.
            firstCloudId = co_await std::move(lookingUp);
        }
        // A failure here does not undo the saved expense. It only adds a second message after the
        // success message.
        photosAttached = co_await commitDraftMemoPhotosShared(firstCloudId, *groupId);
    }
    notifyDataChanged();
    ExpenseSavedEvent event;
    // For a series this is the total of the form and not the amount of one payment.
    event.amount = form.amount;
    event.ledgerScope = QStringLiteral("shared");
    event.category = AnalyticsCategory{category->name, std::nullopt};
    // The same split as in the write above: more than one month is a series.
    event.hasInstallment = months > 1;
    event.hasItems = !form.items.isEmpty();
    event.hasMemo = !form.memo.isEmpty();
    event.hasPaymentMethod = !form.paymentMethodId.isEmpty();
    // An entry without a recorded source counts as typed by hand.
    event.inputSource = form.inputSource ? expenseInputSourceName(*form.inputSource) : QStringLiteral("manual");
    event.isFixed = false;
    AnalyticsService::instance().logExpenseSaved(event);
    showSuccessSnack(shared_entry::savedText());
    if (!photosAttached) showSnack(shared_entry::photoAttachFailedText(), true);
    if (self) close(true);
}

// Moves the draft photos to the saved expense in the shared ledger. Having no drafts counts as
// success, and true means that no photo failed.
QCoro::Task<bool> DesktopExpenseEntryScreen::commitDraftMemoPhotosShared(std::optional<QString> expenseCloudId, QString groupId) {
    if (_drafts.names().isEmpty()) co_return true;
    const PhotoMemoCommitResult result = co_await commitDrafts(LedgerRef::shared(groupId), std::move(expenseCloudId));
    co_return !result.hasFailures();
}

}  // namespace quillet
