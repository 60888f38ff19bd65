// The writing side of ExpenseEntryViewModel: saving a new expense, updating
// an edited one, and the answers to the instalment scope question.
#include "features/expense/presentation/expense_entry_view_model.h"

#include "base/log.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/domain/installment_service.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "services/crash/crash_reporting_service.h"

#include <QPointer>

#include <cmath>

namespace quillet {

namespace {

// Shared texts of this part: the log tag, the one message shown for any failed template creation
// on both the new and the edit path, and the message for an instalment conversion asked for while
// no instalment service is set.
const QString kExpenseEntryViewModelSaveTag = QStringLiteral("ExpenseEntry");
const QString kFixedExpenseFailed = QStringLiteral("고정지출 등록에 실패했어요. 다시 시도해 주세요.");
const QString kConversionUnavailable = QStringLiteral("할부 전환을 처리할 수 없습니다. 앱을 다시 시작한 뒤 시도해 주세요.");

QString flagText(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }

// The form's store, else the chosen category's name, else the fallback.
QString storeOrFallback(const ExpenseEntryReady& form, const QString& fallback) {
    // The order matters: a typed store wins even when a category is chosen, and the fallback is
    // reached only when both are absent.
    if (!form.store.isEmpty()) return form.store;
    if (const auto category = form.selectedCategory()) return category->name;
    return fallback;
}
QString storeForSaving(const ExpenseEntryReady& form) { return storeOrFallback(form, QStringLiteral("Other")); }
QString templateName(const ExpenseEntryReady& form) { return storeOrFallback(form, QStringLiteral("Fixed Expense")); }

// Packs a date into one number that sorts in calendar order, so months compare with plain integer
// operators: 2025-03-15 gives 202503, which is below 202511.
int yearMonthOf(const QDate& date) { return date.year() * 100 + date.month(); }

// The month the new template counts as registered up to: the form's month,
// or the month before the current one for a date in an earlier month.
qint64 lastRegisteredMonthFor(const QDate& formDate) {
    const int formMonth = yearMonthOf(formDate);
    const int currentMonth = yearMonthOf(Clock::current().today());
    return formMonth < currentMonth ? currentMonth - 1 : formMonth;
}

// Describes the new template for the saved state. A form dated in the current or a later month
// starts the month after it; an earlier date starts in the current month. With today in March
// 2025, 2025-03-10 gives 202504 and 2025-01-10 gives 202503.
FixedExpenseCreated createdInfo(const ExpenseEntryReady& form) {
    const QDate date = form.date.date();
    const int currentMonth = yearMonthOf(Clock::current().today());
    // The next month is reached through a QDate, so the year rolls over: a form dated 2025-12-31
    // becomes 2025-12-01, then 2026-01-01, and yields 202601.
    const int start = yearMonthOf(date) >= currentMonth ? yearMonthOf(QDate(date.year(), date.month(), 1).addMonths(1)) : currentMonth;
    return FixedExpenseCreated{templateName(form), form.amount, date.day(), start};
}

// Compares the form with the row it was loaded from, field by field, and returns nothing when
// there is no such row or none of the four fields differ. The caller then reports no change to the
// linked template.
std::optional<FixedExpenseChangeInfo> fieldsChangedInfo(const ExpenseEntryReady& form) {
    if (!form.originalExpense) return std::nullopt;
    const Expense& stored = *form.originalExpense;
    FixedExpenseFieldsChanged changed{templateName(form), form.store != stored.store,
                                      form.amountToStore() != stored.amount,
                                      form.date.toMSecsSinceEpoch() != stored.date, form.categoryId != stored.categoryId};
    if (!changed.storeChanged && !changed.amountChanged && !changed.dateChanged && !changed.categoryChanged) return std::nullopt;
    return changed;
}

// The column is NOT NULL: a form without a category stores the empty text.
QString categoryForRow(const ExpenseEntryReady& form) {
    return form.categoryId.isNull() ? QStringLiteral("") : form.categoryId;
}

// Turns null and empty text alike into an absent value, so optional columns and arguments are
// never given an empty string.
std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Builds the analytics event from the form alone. The three flags are passed in because they
// depend on what the caller wrote: a form asking for a fixed expense counts as fixed only if the
// row really got its link.
ExpenseSavedEvent savedEvent(const ExpenseEntryReady& form, bool hasInstallment, bool isFixed, bool isEdit) {
    ExpenseSavedEvent event;
    event.isEdit = isEdit;
    event.amount = form.amount;
    const auto category = form.selectedCategory();
    event.category = AnalyticsCategory{category ? category->name : QStringLiteral("unknown"),
                                       category ? std::optional<bool>(category->isDefault) : std::nullopt};
    event.hasInstallment = hasInstallment;
    event.hasItems = !form.items.isEmpty();
    event.hasMemo = !form.memo.isEmpty();
    event.hasPaymentMethod = !form.paymentMethodId.isEmpty();
    // A form without a source counts as manual, the same default that the saved row and the
    // instalment series use.
    event.inputSource = expenseInputSourceName(form.inputSource.value_or(ExpenseInputSource::manual));
    event.isFixed = isFixed;
    event.memoMultiline = form.memo.contains(u'\n');
    return event;
}

}  // namespace

// Brings the form back with its input intact. Clearing isSaving is essential: saveExpense and
// updateExpense both return at once while it is set, so the user could not try again.
void ExpenseEntryViewModel::publishFailure(ExpenseEntryReady form, const QString& message) {
    form.isSaving = false;
    form.errorMessage = message;
    setState(std::move(form));
}

// Creates the template and returns its id. A missing service and a refused creation both come back
// as nothing; the difference shows only in the log. The caller owns the result: if the expense is
// not written afterwards, it must pass the id to rollbackCreatedFixedExpense.
std::optional<QString> ExpenseEntryViewModel::createFixedExpenseFromEntry(const ExpenseEntryReady& form) {
    if (!_fixedExpenseService) {
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 생성 실패: fixedExpenseService가 null"));
        return std::nullopt;
    }
    const QString name = templateName(form);
    const qint64 lastRegisteredMonth = lastRegisteredMonthFor(form.date.date());
    const int day = form.date.date().day();
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 생성 시도: name=%1, amount=%2, day=%3, lastRegisteredMonth=%4")
                        .arg(name)
                        .arg(form.amount)
                        .arg(day)
                        .arg(lastRegisteredMonth));
    const Result<FixedExpense> created =
        _fixedExpenseService->addFixedExpense(form.amount, nonEmpty(form.categoryId), lastRegisteredMonth, name, day);
    if (created.isFailure()) {
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 생성 실패: ") + created.message());
        return std::nullopt;
    }
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 생성 성공: %1, id=%2").arg(created.value().name, created.value().id));
    return created.value().id;
}

// Deletes a template that was made for an expense whose write then failed. Without an id it does
// nothing, so callers can run it on each failure path without checking. Only pass an id created by
// the same save, never a link the row already had.
void ExpenseEntryViewModel::rollbackCreatedFixedExpense(const std::optional<QString>& fixedExpenseId) {
    if (!fixedExpenseId) return;
    // A missing service counts as a failed deletion. The leftover template belongs to no stored
    // expense, so the id goes to both the log and the crash report.
    if (_fixedExpenseService && _fixedExpenseService->deleteFixedExpense(*fixedExpenseId).isSuccess()) return;
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 템플릿 롤백 실패: id=") + *fixedExpenseId);
    CrashReportingService::instance().recordFailure(QStringLiteral("Fixed expense template rollback failed after expense save failure"),
                                                    QStringLiteral("ExpenseEntryViewModel fixedExpenseId=") + *fixedExpenseId);
}

QCoro::Task<void> ExpenseEntryViewModel::saveExpense() {
    const ExpenseEntryReady* current = ready();
    // A second save while one runs is ignored: a key press can bypass the
    // disabled button.
    if (!current || current->isSaving) co_return;
    // Checked before isSaving is set, so a refused form stays editable and only gains the message.
    if (current->amountToStore() <= 0) {
        ExpenseEntryReady form = *current;
        form.errorMessage = QStringLiteral("Please enter an amount");
        setState(std::move(form));
        co_return;
    }
    ExpenseEntryReady form = *current;
    // The filled-in store becomes part of the form handed on, so the saving state and a form
    // returned after a failure carry it too.
    form.store = storeForSaving(form);
    co_await doSave(std::move(form));
}

// Writes a new expense. The form is taken by value so that it lives in the coroutine frame across
// each await. The order is saving state, then template, then row, because the row stores the
// template's id.
QCoro::Task<void> ExpenseEntryViewModel::doSave(ExpenseEntryReady form) {
    // QPointer turns null when the view model is destroyed, which can happen while the coroutine
    // is suspended. It must be tested after an await before any member is used.
    QPointer<ExpenseEntryViewModel> self(this);
    ExpenseEntryReady saving = form;
    // Only this copy is marked as saving. Publishing it before the first await is what lets the
    // guard in saveExpense stop a second call.
    saving.isSaving = true;
    saving.errorMessage.reset();
    setState(saving);

    // The series path returns before the template step, so registerAsFixedExpense has no effect
    // there. This test also guarantees the service and the month count that saveInstallmentSeries
    // dereferences unchecked.
    if (form.hasInstallment() && _installmentService) {
        co_await saveInstallmentSeries(std::move(form));
        co_return;
    }
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("지출 저장 시작: store=%1, amount=%2, registerAsFixedExpense=%3")
                        .arg(form.store)
                        .arg(form.amount)
                        .arg(flagText(form.registerAsFixedExpense)));

    std::optional<QString> fixedExpenseId;
    std::optional<FixedExpenseChangeInfo> change;
    if (form.registerAsFixedExpense) {
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출로 등록 처리 시작"));
        fixedExpenseId = createFixedExpenseFromEntry(form);
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("생성된 fixedExpenseId=") + fixedExpenseId.value_or(QStringLiteral("null")));
        // Stops before any row is written, so there is nothing to undo.
        if (!fixedExpenseId) {
            publishFailure(std::move(form), kFixedExpenseFailed);
            co_return;
        }
        change = createdInfo(form);
    }

    Expense expense;
    expense.store = form.store;
    expense.amount = form.amountToStore();
    expense.categoryId = categoryForRow(form);
    expense.date = form.date.toMSecsSinceEpoch();
    expense.imagePath = form.receiptImagePath;
    expense.items = form.items;
    expense.memo = nonEmpty(form.memo);
    expense.isFixedExpense = fixedExpenseId.has_value();
    expense.fixedExpenseId = fixedExpenseId;
    expense.isExcludedFromBudget = form.isExcludedFromBudget;
    expense.inputSource = form.inputSource.value_or(ExpenseInputSource::manual);
    expense.aiSuggestedCategoryId = form.aiSuggestedCategoryId;
    expense.paymentMethodId = nonEmpty(form.paymentMethodId);
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("Expense 객체 생성: isFixedExpense=%1, fixedExpenseId=%2")
                        .arg(flagText(expense.isFixedExpense), fixedExpenseId.value_or(QStringLiteral("null"))));

    // A dependency that throws is a failure like any other: the form comes
    // back and the template made for this save goes again.
    Result<qint64> saved = Failure(QString());
    // The handler only turns the exception into a failed Result; rollback and publishing then run
    // once, below, for thrown and returned failures alike.
    try {
        saved = co_await _repository->save(expense);
    } catch (...) {
        saved = Failure(describeException(std::current_exception()), std::current_exception());
    }
    if (!self) co_return;
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("저장 결과: ") + (saved.isSuccess() ? QStringLiteral("성공") : QStringLiteral("실패")));
    if (saved.isFailure()) {
        // The template is removed before the form becomes editable again; otherwise a retry would
        // create a second one beside it.
        rollbackCreatedFixedExpense(fixedExpenseId);
        publishFailure(std::move(form), saved.message());
        co_return;
    }
    setState(ExpenseEntrySaved{saved.value(), form.date, change});
    AnalyticsService::instance().logExpenseSaved(savedEvent(form, form.hasInstallment(), fixedExpenseId.has_value(), false));
}

// Stores a new expense as a series of payments. It relies on doSave having published the saving
// state and checked both the service and hasInstallment().
QCoro::Task<void> ExpenseEntryViewModel::saveInstallmentSeries(ExpenseEntryReady form) {
    QPointer<ExpenseEntryViewModel> self(this);
    // The service receives the full amount and the number of months; no share per payment is
    // worked out here. The series is moved into the call, while the form is kept for the failure
    // and success states.
    InstallmentService::SeriesForm series{.categoryId = categoryForRow(form),
                                          .startDate = form.date.toMSecsSinceEpoch(),
                                          .imagePath = form.receiptImagePath,
                                          .memo = nonEmpty(form.memo),
                                          .store = form.store,
                                          .total = form.amount,
                                          .months = *form.installmentMonths,
                                          .paymentMethodId = nonEmpty(form.paymentMethodId),
                                          .isExcludedFromBudget = form.isExcludedFromBudget,
                                          .inputSource = form.inputSource.value_or(ExpenseInputSource::manual),
                                          .aiSuggestedCategoryId = form.aiSuggestedCategoryId,
                                          .firstPaymentItems = form.items};
    Result<qint64> saved = Failure(QString());
    try {
        saved = co_await _installmentService->createAndSaveInstallmentExpenses(std::move(series));
    } catch (...) {
        saved = Failure(describeException(std::current_exception()), std::current_exception());
    }
    if (!self) co_return;
    // No rollback is needed, since this path never creates a template.
    if (saved.isFailure()) {
        publishFailure(std::move(form), saved.message());
        co_return;
    }
    AnalyticsService::instance().logInstallmentCreated(form.amount, *form.installmentMonths);
    setState(ExpenseEntrySaved{saved.value(), form.date, std::nullopt});
}

// Writes an edited expense in steps: settle the fixed-expense link, build the row, then either
// convert it to a series or update it. A row already in a series ends with the scope question
// instead of a saved state.
QCoro::Task<void> ExpenseEntryViewModel::updateExpense() {
    QPointer<ExpenseEntryViewModel> self(this);
    const ExpenseEntryReady* current = ready();
    if (!current || !current->editingExpenseId || current->isSaving) co_return;
    // A copy, because setState replaces the state that was read and the coroutine needs the form
    // after its await.
    const ExpenseEntryReady form = *current;
    if (form.amountToStore() <= 0) {
        ExpenseEntryReady refused = form;
        refused.errorMessage = QStringLiteral("Please enter an amount");
        setState(std::move(refused));
        co_return;
    }
    // Kept apart from the form, unlike in saveExpense, so a form returned after a failure still
    // shows the store as it was typed.
    const QString store = storeForSaving(form);
    ExpenseEntryReady saving = form;
    saving.isSaving = true;
    saving.errorMessage.reset();
    setState(saving);

    // The fixed-expense link of the written row.
    const bool on = form.registerAsFixedExpense;
    const bool was = form.originalIsFixedExpense;
    std::optional<QString> linkId;
    std::optional<QString> createdId;  // rolled back when the write fails
    std::optional<FixedExpenseChangeInfo> change;
    // The link depends on the toggle now and at loading. Unchanged keeps the id the form has;
    // switched on makes a new template; switched off leaves linkId empty. Without the service no
    // template can be made, so the form's id is kept as it is.
    if (on == was || !_fixedExpenseService) {
        linkId = form.fixedExpenseId;
        if (on && was) change = fieldsChangedInfo(form);
    } else if (on) {
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 토글 ON: 새 FixedExpense 생성"));
        createdId = createFixedExpenseFromEntry(form);
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("생성된 fixedExpenseId=") + createdId.value_or(QStringLiteral("null")));
        if (!createdId) {
            publishFailure(form, kFixedExpenseFailed);
            co_return;
        }
        linkId = createdId;
        change = createdInfo(form);
    } else {
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("고정지출 토글 OFF: 해당 Expense만 연결 해제 (FixedExpense 유지)"));
    }
    // Both parts are needed: with the toggle off, the first branch may still have copied an id,
    // and the row must not be written as fixed.
    const bool linked = on && linkId.has_value();

    Expense row;
    const bool installment = form.hasInstallment();
    // With the loaded expense at hand, the row is derived from it and the edit; otherwise it is
    // assembled from the form alone under the edited id.
    if (form.originalExpense) {
        Expense::Edit edit;
        edit.store = store;
        edit.amount = form.amountToStore();
        edit.categoryId = categoryForRow(form);
        edit.date = form.date.toMSecsSinceEpoch();
        edit.isFixedExpense = linked;
        edit.fixedExpenseId = linked ? linkId : std::nullopt;
        edit.isInstallment = installment;
        // A form without a month count keeps the stored one instead of clearing it.
        edit.installmentMonths = form.installmentMonths ? std::optional<qint64>(*form.installmentMonths) : form.originalExpense->installmentMonths;
        edit.isExcludedFromBudget = form.isExcludedFromBudget;
        edit.items = form.items;
        edit.memo = nonEmpty(form.memo);
        edit.paymentMethodId = nonEmpty(form.paymentMethodId);
        row = Expense::editedFrom(*form.originalExpense, edit);
    } else {
        row.id = form.editingExpenseId;
        row.store = store;
        row.amount = form.amountToStore();
        row.categoryId = categoryForRow(form);
        row.date = form.date.toMSecsSinceEpoch();
        row.isFixedExpense = linked;
        row.fixedExpenseId = linked ? linkId : std::nullopt;
        row.isInstallment = installment;
        if (form.installmentMonths) row.installmentMonths = *form.installmentMonths;
        if (installment) row.installmentCurrent = 1;
        row.items = form.items;
        row.memo = nonEmpty(form.memo);
        row.isExcludedFromBudget = form.isExcludedFromBudget;
        row.updatedAt = Instant::fromMillisecondsSinceEpoch(Clock::current().nowMillisecondsSinceEpoch());
        row.paymentMethodId = nonEmpty(form.paymentMethodId);
    }

    // Only analytics sees the filled-in store here; failures publish the untouched form.
    ExpenseEntryReady eventForm = form;
    eventForm.store = store;
    if (installment && !form.installmentGroupId) {
        // A single expense becomes payment 1 of a new series.
        if (!_installmentService) {
            rollbackCreatedFixedExpense(createdId);
            publishFailure(form, kConversionUnavailable);
            co_return;
        }
        // The conversion is not awaited, so the view model cannot vanish through suspension and no
        // QPointer test follows. The row carries amountToStore(), while the full amount travels
        // separately as the series total.
        const Result<qint64> converted = _installmentService->convertToInstallmentSeries(row, form.amount, *form.installmentMonths);
        if (converted.isFailure()) {
            rollbackCreatedFixedExpense(createdId);
            publishFailure(form, converted.message());
            co_return;
        }
        AnalyticsService::instance().logInstallmentCreated(form.amount, *form.installmentMonths);
        setState(ExpenseEntrySaved{*form.editingExpenseId, form.date, change});
        AnalyticsService::instance().logExpenseSaved(savedEvent(eventForm, true, row.isFixedExpense, true));
        co_return;
    }

    Result<void> updated = Failure(QString());
    try {
        updated = co_await _repository->update(row);
    } catch (...) {
        updated = Failure(describeException(std::current_exception()), std::current_exception());
    }
    if (!self) co_return;
    if (updated.isFailure()) {
        // createdId is set only if this update made a template, so a link that existed before the
        // edit survives a failed write.
        rollbackCreatedFixedExpense(createdId);
        publishFailure(form, updated.message());
        co_return;
    }
    // Without a loaded expense the stored exclusion counts as false, so an excluded form is then
    // treated as changed.
    const bool storedExclusion = form.originalExpense && form.originalExpense->isExcludedFromBudget;
    if (form.fixedExpenseId && form.isExcludedFromBudget != storedExclusion && _fixedExpenseService) {
        // Best effort: the row update stands whatever the template answers.
        (void)_fixedExpenseService->updateBudgetExclusion(*form.fixedExpenseId, form.isExcludedFromBudget);
    }
    // An instalment without a group has already returned from the conversion above, so what passes
    // this test is a payment of an existing series.
    if (!installment || !form.installmentGroupId) {
        setState(ExpenseEntrySaved{*form.editingExpenseId, form.date, change});
        AnalyticsService::instance().logExpenseSaved(savedEvent(eventForm, installment, row.isFixedExpense, true));
        co_return;
    }
    // A row of a series: this payment is stored; the screen now asks
    // whether the change applies to the other payments too.
    ExpenseEntryReady asking = form;
    asking.isSaving = false;
    asking.showInstallmentScopeDialog = true;
    setState(std::move(asking));
}

// Answers the scope question with "all". updateExpense has already stored the edited payment; this
// carries the form's values to the group and then publishes the saved state that was held back.
void ExpenseEntryViewModel::confirmInstallmentScopeAll() {
    const ExpenseEntryReady* current = ready();
    if (!current || !current->editingExpenseId || !current->installmentGroupId) return;
    const ExpenseEntryReady form = *current;
    const QString groupId = *form.installmentGroupId;
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("할부 수정: 전체 회차 적용 (groupId=%1)").arg(groupId));
    const QString storedMemo = form.originalExpense ? form.originalExpense->memo.value_or(QString()) : QString();
    // An unchanged memo is passed as absent. With "rent" stored, a form still holding "rent" gives
    // nothing, while a cleared memo counts as a change and gives a present but empty text.
    const std::optional<QString> memo = form.memo == storedMemo ? std::nullopt : std::optional<QString>(form.memo);
    const Result<int> synced =
        _repository->updateInstallmentGroup(double(form.amount), form.categoryId, groupId, memo, storeForSaving(form));
    if (synced.isFailure()) {
        log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("할부 그룹 동기화 실패: ") + synced.message());
        // The other payments were not changed: the form says so instead of
        // reporting a save.
        ExpenseEntryReady failed = form;
        // The dialog must be closed here, since publishFailure resets only the saving flag and the
        // message.
        failed.showInstallmentScopeDialog = false;
        publishFailure(std::move(failed), synced.message());
        return;
    }
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("할부 그룹 동기화 완료: %1건 업데이트").arg(synced.value()));
    AnalyticsService::instance().logInstallmentPaymentModified(QStringLiteral("all_installments"));
    setState(ExpenseEntrySaved{*form.editingExpenseId, form.date, std::nullopt});
}

// Answers the scope question with "this payment only". Nothing is written, because updateExpense
// stored the row before asking; the answer is logged and the saved state published.
void ExpenseEntryViewModel::confirmInstallmentScopeCurrent() {
    const ExpenseEntryReady* current = ready();
    if (!current || !current->editingExpenseId) return;
    log::info(kExpenseEntryViewModelSaveTag, QStringLiteral("할부 수정: 이번 회차만 적용"));
    AnalyticsService::instance().logInstallmentPaymentModified(QStringLiteral("current_only"));
    setState(ExpenseEntrySaved{*current->editingExpenseId, current->date, std::nullopt});
}

}  // namespace quillet
