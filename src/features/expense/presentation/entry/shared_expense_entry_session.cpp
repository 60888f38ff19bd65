/*
 * Carries out the shared-ledger work of the expense entry screen: it loads a stored shared expense
 * into the form, saves the form as one expense or an instalment series, looks for duplicates and
 * deletes. The form, the current ledger and the processing flag belong to the host, while the
 * session keeps the stored expense, the load and save flags and its subscriptions. onRender has to
 * run on each render, since it starts the load, leaves a group that is out of reach and moves the
 * subscriptions to the current group. Work that waits on the repository holds a QPointer to the
 * screen and stops, without touching host or session, once the pointer is null.
 */
#include "features/expense/presentation/entry/shared_expense_entry_session.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "core/time/instant.h"
#include "features/batch/domain/duplicate_detection_service.h"
#include "features/expense_image/data/photo_memo_drafts.h"
#include "features/expense/domain/installment_calculator.h"
#include "features/expense/domain/shared_expense_edit_builder.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/shared_entry_texts.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_content_permission.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include <cmath>

namespace quillet {

using namespace expense_entry;
using namespace shared_entry;

namespace {

const QString kSharedExpenseEntrySessionTag = QStringLiteral("ExpenseEntry");

// Folds a personal ledger and a shared ledger with an empty id into one answer, no group. The
// second kind arises when a shared expense is opened without access data, so callers need only one
// test.
std::optional<QString> groupIdOf(const LedgerRef& ledger) {
    if (!ledger.sharedGroupId || ledger.sharedGroupId->isEmpty()) return std::nullopt;
    return ledger.sharedGroupId;
}

}  // namespace

SharedExpenseEntrySession::SharedExpenseEntrySession(SharedEntryHost& host) : _host(host) {
    const ExpenseEntryScreenInputs& inputs = host.entryInputs();
    // The original ledger is set for edits only, and its presence later tells an edit from a new
    // entry. Without access data it still gets a shared ledger with an empty id: the entry then
    // counts as an edit, and loadForEdit ends in its error state.
    if (inputs.sharedExpenseId && inputs.sharedAccess) _originalLedger = LedgerRef::shared(inputs.sharedAccess->selectedGroup.id);
    else if (inputs.sharedExpenseId) _originalLedger = LedgerRef::shared(QString());
    QPointer<QWidget> screen(host.entryWidget());
    // The delivered value is ignored. The subscription only asks for a refresh, and the methods
    // run from there read the provider again.
    _accessSubscription = host.entryContainer().listen(sharedLedgerAccessProvider, host.entryWidget(),
                                                       [this, screen](const AsyncValue<SharedLedgerAccess>&) {
                                                           if (screen) _host.refresh();
                                                       });
}

// Follows the same rule as the constructor, so that an edit starts in the ledger it is loaded
// from. For an edit initialLedger is ignored; a new entry without one starts in the personal
// ledger.
LedgerRef SharedExpenseEntrySession::startingLedger(const ExpenseEntryScreenInputs& inputs) {
    if (inputs.sharedExpenseId) return LedgerRef::shared(inputs.sharedAccess ? inputs.sharedAccess->selectedGroup.id : QString());
    return inputs.initialLedger.value_or(LedgerRef::personal());
}

// Null while the view model is in another state than ready. The pointer leads into the view
// model's own state, so it should be fetched again after an await or an intent instead of being
// kept.
const ExpenseEntryReady* SharedExpenseEntrySession::form() const {
    return std::get_if<ExpenseEntryReady>(&_host.entryViewModel().state());
}

// The live list wins once access is ready. While it is loading, has failed or is in another state,
// the groups handed over when the screen was opened stand in, so names can be shown and a save can
// pass its group check before the provider answers.
QList<SharedLedgerGroup> SharedExpenseEntrySession::knownGroups() const {
    const AsyncValue<SharedLedgerAccess> access = _host.entryContainer().read(sharedLedgerAccessProvider);
    if (access.hasValue()) {
        if (const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access)) return ready->groups;
    }
    const std::optional<SharedLedgerAccessReady>& route = _host.entryInputs().sharedAccess;
    return route ? route->groups : QList<SharedLedgerGroup>();
}

QString SharedExpenseEntrySession::ledgerName(const LedgerRef& ledger) const { return shared_entry::ledgerName(ledger, knownGroups()); }

// No value means the categories have not arrived; an empty list means the group has none. save
// gives the user a different message for each, so the two must not be merged.
std::optional<QList<SharedCategory>> SharedExpenseEntrySession::loadedCategories(const QString& groupId) const {
    const AsyncValue<QList<SharedCategory>> value = _host.entryContainer().read(sharedCategoriesRemoteProvider(groupId));
    if (!value.hasValue()) return std::nullopt;
    return *value;
}

// The group id is taken by value because the coroutine may suspend and outlive the caller's
// string. A load that fails comes out as an exception, which save catches.
QCoro::Task<QList<SharedCategory>> SharedExpenseEntrySession::categoriesOf(QString groupId) {
    if (std::optional<QList<SharedCategory>> loaded = loadedCategories(groupId)) co_return *loaded;
    QList<SharedCategory> categories = co_await _host.entryContainer().future(sharedCategoriesRemoteProvider(groupId));
    co_return categories;
}

// Empty for a personal ledger, for no selection, while the categories are still loading and for a
// category that is no longer in the group.
std::optional<SharedCategory> SharedExpenseEntrySession::selectedSharedCategory(const QString& categoryId) const {
    const std::optional<QString> groupId = groupIdOf(_host.currentLedger());
    if (!groupId || categoryId.isEmpty()) return std::nullopt;
    const std::optional<QList<SharedCategory>> categories = loadedCategories(*groupId);
    if (!categories) return std::nullopt;
    for (const SharedCategory& category : *categories) {
        if (category.id == categoryId) return category;
    }
    return std::nullopt;
}

std::optional<QString> SharedExpenseEntrySession::currentUserId() const {
    const QString given = _host.entryInputs().accountUserId.value_or(QString()).trimmed();
    // The id given with the inputs takes precedence. One made up of blanks is trimmed to nothing
    // and gives way to the signed-in account.
    if (!given.isEmpty()) return given;
    return signedInAccountUserId(_host.entryContainer());
}

// The id is passed on only if the resolver for the current ledger's scope knows it. A method
// picked under another ledger is therefore saved as none instead of as a reference this ledger
// cannot resolve.
std::optional<QString> SharedExpenseEntrySession::paymentMethodIdForSave(const ExpenseEntryReady& form) const {
    if (form.paymentMethodId.isEmpty()) return std::nullopt;
    const AsyncValue<PaymentMethodResolver> resolver =
        _host.entryContainer().read(paymentMethodResolverProvider(paymentMethodScopeFor(_host.currentLedger())));
    if (!resolver.hasValue() || !resolver->byId(form.paymentMethodId)) return std::nullopt;
    return form.paymentMethodId;
}

// Gives a name only for a loaded stored expense. A member who is no longer in the list, or whose
// public name is empty, yields no value, so callers need not test for an empty string.
std::optional<QString> SharedExpenseEntrySession::authorName() const {
    const std::optional<QString> groupId = groupIdOf(_host.currentLedger());
    if (!_editing || !groupId) return std::nullopt;
    const AsyncValue<Result<QList<SharedLedgerMember>>> members = _host.entryContainer().read(sharedLedgerMembersProvider(*groupId));
    if (!members.hasValue() || !members->isSuccess()) return std::nullopt;
    for (const SharedLedgerMember& member : members->value()) {
        if (member.userId != _editing->createdByUserId) continue;
        const QString name = member.publicDisplayName();
        if (name.isEmpty()) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

QString SharedExpenseEntrySession::newInstallmentGroupId() { return InstallmentCalculator::newGroupId(); }

void SharedExpenseEntrySession::showError(const QString& text) { _host.showEntryMessage(text, AppColors::danger); }

// ---- every render ----

void SharedExpenseEntrySession::onRender() {
    // The load and the ledger fallback are only scheduled here, on zero-delay timers, so neither
    // changes the form in the middle of a render. The subscriptions follow the ledger as it stands
    // now and catch up with a later change on the next render.
    scheduleLoadIfNeeded();
    reconcileLedgerWithAccess();
    listenToShownValues();
}

void SharedExpenseEntrySession::listenToShownValues() {
    // The category row and the author line show shared values that arrive later.
    const std::optional<QString> groupId = groupIdOf(_host.currentLedger());
    QPointer<QWidget> screen(_host.entryWidget());
    ProviderContainer& container = _host.entryContainer();
    // This runs on each render, so the group is compared first; otherwise every render would drop
    // and renew the subscription. On a change the old one is cancelled before the new one starts,
    // and a personal ledger leaves none.
    if (groupId != _categoriesGroup) {
        _categoriesSubscription.cancel();
        _categoriesGroup = groupId;
        if (groupId)
            _categoriesSubscription = container.listen(sharedCategoriesRemoteProvider(*groupId), screen.data(),
                                                       [this, screen](const AsyncValue<QList<SharedCategory>>&) {
                                                           if (screen) _host.refresh();
                                                       });
    }
    // Members are needed only for the author's name, which needs a loaded expense. For a new
    // entry, or before the load is done, the group counts as absent and no member list is listened
    // to.
    const std::optional<QString> membersGroup = _editing ? groupId : std::nullopt;
    if (membersGroup != _membersGroup) {
        _membersSubscription.cancel();
        _membersGroup = membersGroup;
        if (membersGroup)
            _membersSubscription = container.listen(sharedLedgerMembersProvider(*membersGroup), screen.data(),
                                                    [this, screen](const AsyncValue<Result<QList<SharedLedgerMember>>>&) {
                                                        if (screen) _host.refresh();
                                                    });
    }
}

// ---- loading an edited shared expense ----

void SharedExpenseEntrySession::scheduleLoadIfNeeded() {
    // The three flags cover successive stretches: scheduled until the timer fires, loading during
    // the repository call, finished afterwards. Finished is also set by a failure, so later
    // renders do not repeat a failed load.
    if (!isEditMode() || !form() || _loadFinished || _isLoading || _loadScheduled) return;
    _loadScheduled = true;
    QPointer<QWidget> screen(_host.entryWidget());
    singleShot(0, screen.data(), [this, screen] {
        if (!screen) return;
        _loadScheduled = false;
        // The flags are tested again because a load may have started or ended between the
        // scheduling and this moment.
        if (!_loadFinished && !_isLoading) fireAndForget(loadForEdit(), kSharedExpenseEntrySessionTag);
    });
}

QCoro::Task<void> SharedExpenseEntrySession::loadForEdit() {
    QPointer<QWidget> screen(_host.entryWidget());
    const std::optional<QString> groupId = _originalLedger ? groupIdOf(*_originalLedger) : std::nullopt;
    const std::optional<qint64> expenseId = _host.entryInputs().sharedExpenseId;
    // Without a group or an expense id there is nothing to ask the repository for, so the load
    // ends at once in the same error state as a failed read.
    if (!groupId || !expenseId) {
        _loadFinished = true;
        _loadError = loadFailedText();
        _host.refresh();
        co_return;
    }
    _isLoading = true;
    _loadError.reset();
    _host.refresh();
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    const Result<std::optional<SharedExpense>> loaded = co_await repository->getById(*groupId, *expenseId);
    if (!screen) co_return;
    // Success with an empty value means that no such expense was found. It falls through to the
    // same error as a failed read, but only the failed read is logged.
    if (loaded.isSuccess() && loaded.value()) {
        applyToForm(*loaded.value());
        co_return;
    }
    if (!loaded.isSuccess()) log::warning(kSharedExpenseEntrySessionTag, QStringLiteral("Shared expense load failed: ") + loaded.failure().message);
    _isLoading = false;
    _loadFinished = true;
    _loadError = loadFailedText();
    _host.refresh();
}

void SharedExpenseEntrySession::applyToForm(const SharedExpense& expense) {
    // From here on the entry counts as an edit of this row: save and authorName both go by it.
    _editing = expense;
    _host.rememberCategory(_host.currentLedger(), expense.sharedCategoryId);
    _host.setStoreText(expense.store);
    _host.setMemoText(expense.memo.value_or(QString()));
    // The stored amount is a double while the form works in whole units, so it is rounded, halves
    // away from zero: 1234.5 becomes 1235.
    const qint64 amount = std::llround(expense.amount);
    _host.setKeypadAmount(amount);
    ExpenseEntryViewModel& viewModel = _host.entryViewModel();
    const auto send = [&viewModel](ExpenseEntryIntent intent) { fireAndForget(viewModel.onIntent(std::move(intent)), kSharedExpenseEntrySessionTag); };
    // Store, memo and amount go to the screen's own inputs above and to the view model here. Both
    // have to be filled, as save reads only the view model while the user sees the inputs.
    send(UpdateAmount{amount});
    send(UpdateStore{expense.store});
    send(SelectCategory{expense.sharedCategoryId});
    send(SelectDate{QDateTime::fromMSecsSinceEpoch(expense.date)});
    send(UpdateMemo{expense.memo.value_or(QString())});
    send(SetPurchaseItems{expense.items.value_or(QList<PurchaseItem>())});
    send(SelectPaymentMethod{expense.paymentMethodId});
    send(SetInputSource{expense.inputSource.value_or(ExpenseInputSource::manual), expense.aiSuggestedCategoryId});
    if (expense.isExcludedFromBudget) send(ToggleExcludedFromBudget{true});
    // The flag alone is not enough: a row marked as an instalment with no month count, or with 1,
    // is shown as an ordinary expense. The other branch clears any instalment choice the form
    // still holds.
    if (expense.isInstallment && expense.installmentMonths.value_or(0) > 1) send(SelectInstallment{int(*expense.installmentMonths)});
    else send(ClearInstallment{});
    _isLoading = false;
    _loadError.reset();
    _loadFinished = true;
    _host.setActiveStep(EntryStepController::kAmount);
    _host.refresh();
}

// ---- keeping a new entry's ledger reachable ----

void SharedExpenseEntrySession::reconcileLedgerWithAccess() {
    // A stored expense is never moved out of its group here, even if access to the group is lost.
    // For new entries the last condition keeps a second timer from being started while one is
    // pending.
    if (_originalLedger || !_host.currentLedger().isShared() || _fallbackScheduled) return;
    const AsyncValue<SharedLedgerAccess> access = _host.entryContainer().read(sharedLedgerAccessProvider);
    bool due = false;
    if (access.hasValue()) {
        if (const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access)) {
            due = !ready->contains(_host.currentLedger().sharedGroupId.value_or(QString()));
        } else {
            due = true;  // an account or a first ledger is required
        }
    } else {
        // With neither a value nor an error, access is still loading and the ledger is left alone.
        // The fallback is due only once the answer is an error, another state than ready, or a
        // list without this group.
        due = access.hasError();
    }
    if (!due) return;
    _fallbackScheduled = true;
    QPointer<QWidget> screen(_host.entryWidget());
    singleShot(0, screen.data(), [this, screen] {
        if (!screen) return;
        _fallbackScheduled = false;
        // The user may have switched to the personal ledger before the timer fired, and then there
        // is nothing to undo or announce.
        if (!_host.currentLedger().isShared()) return;
        _host.setLedger(LedgerRef::personal());
        // The selected category belongs to the group being left, so it is cleared along with the
        // change of ledger.
        fireAndForget(_host.entryViewModel().onIntent(SelectCategory{QString()}), kSharedExpenseEntrySessionTag);
        _host.notifyLedgerFallbackOnce();
    });
}

// ---- saving ----

QCoro::Task<void> SharedExpenseEntrySession::save() {
    const ExpenseEntryReady* ready = form();
    // These cases end silently: a save already running, a form that is not ready, an amount of
    // zero or less, or no category. What fails further down gives a message.
    if (_isSaving || !ready || ready->amount <= 0 || ready->categoryId.isEmpty()) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    const std::optional<QString> groupId = groupIdOf(_host.currentLedger());
    const std::optional<QString> userId = currentUserId();
    if (!groupId || !userId) {
        showError(accountRequiredText());
        co_return;
    }
    bool known = false;
    for (const SharedLedgerGroup& group : knownGroups()) known = known || group.id == *groupId;
    if (!known) {
        showError(ledgerUnavailableText());
        co_return;
    }
    // Held while the categories load, so that a second tap does not save twice.
    _isSaving = true;
    _host.refresh();
    QList<SharedCategory> categories;
    bool loadFailed = false;
    try {
        QList<SharedCategory> loaded = co_await categoriesOf(*groupId);
        categories = std::move(loaded);
    } catch (const std::exception& error) {
        log::warning(kSharedExpenseEntrySessionTag, QStringLiteral("Shared categories failed to load: ") + QString::fromUtf8(error.what()));
        loadFailed = true;
    }
    if (!screen) co_return;
    // Released here so that the early exits below leave saving available. Nothing is awaited
    // between this line and the point where the flag is set again, so no second save can slip in.
    _isSaving = false;
    // The form may have changed during the wait, so the pointer is fetched anew.
    ready = form();
    if (!ready) {
        _host.refresh();
        co_return;
    }
    if (loadFailed) {
        showError(categoriesLoadFailedText());
        _host.refresh();
        co_return;
    }
    if (categories.isEmpty()) {
        // An empty category list cannot be saved into. The text depends on whether this user may
        // manage the group's content.
        showError(noCategoriesText(canManageSharedLedgerContent(_host.entryContainer(), *groupId)));
        _host.refresh();
        co_return;
    }
    std::optional<SharedCategory> category;
    for (const SharedCategory& candidate : categories) {
        if (candidate.id == ready->categoryId) {
            category = candidate;
            break;
        }
    }
    if (!category) {
        // Deleted by another member since it was picked: the user picks again.
        _host.forgetCategory(_host.currentLedger());
        fireAndForget(_host.entryViewModel().onIntent(SelectCategory{QString()}), kSharedExpenseEntrySessionTag);
        showError(categoriesLoadFailedText());
        _host.refresh();
        co_return;
    }

    _isSaving = true;
    _host.refresh();
    // An expense without a store takes the category's name: with the store left empty and a
    // category named Food, the row is stored under Food.
    const QString store = ready->store.isEmpty() ? category->name : ready->store;
    const int months = ready->installmentMonths.value_or(0);
    // Turning an ordinary stored expense into 3 months makes a new series, although an expense is
    // being edited. Editing a payment that is already an instalment stays a plain edit of that one
    // row.
    const bool newSeries = months >= 2 && (!_editing || !_editing->isInstallment);
    const SaveKind kind = newSeries ? SaveKind::newSeries : _editing ? SaveKind::edit : SaveKind::newSingle;
    // These values are copied before the write because the form can change while it runs, and the
    // steps after it must describe what was submitted.
    const bool hadDrafts = !_host.memoDrafts().names().isEmpty();
    const qint64 amount = ready->amount;
    const QString memo = ready->memo;
    const bool hasItems = !ready->items.isEmpty();
    const bool hasPaymentMethod = !ready->paymentMethodId.isEmpty();
    const QString inputSource = expenseInputSourceName(ready->inputSource.value_or(ExpenseInputSource::manual));
    // saveSeries returns only a number, so it passes the first payment's cloud id back through
    // this shared holder, which stays alive for both coroutines.
    auto firstCloudId = std::make_shared<std::optional<QString>>();
    Result<qint64> saved = Failure(QString());
    const SharedCategory chosen = *category;
    const QString actor = *userId;
    const QString group = *groupId;
    if (kind == SaveKind::newSeries) {
        Result<qint64> result = co_await saveSeries(chosen, actor, group, store, firstCloudId);
        saved = std::move(result);
    } else {
        Result<qint64> result = co_await saveSingle(chosen, actor, group, store);
        saved = std::move(result);
    }
    if (!screen) co_return;
    // Released before the result is examined, so that after a failure the form stays open and the
    // user can try again.
    _isSaving = false;
    _host.refresh();
    if (!saved.isSuccess()) {
        log::warning(kSharedExpenseEntrySessionTag, QStringLiteral("Shared expense save failed: ") + saved.failure().message);
        showError(sharedWriteFailureText(saved.failure().message, saveFailedText()));
        co_return;
    }
    // Dropped only after a success. After a failure the id stays, and the next attempt writes
    // under the same series id.
    _pendingInstallmentGroupId.reset();
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    // Draft photos are attached to newly written rows. A single expense has its cloud id looked up
    // from the local id just returned, while a series already left its own in the holder.
    if (hadDrafts && kind != SaveKind::edit) {
        // A series keeps its photo memos on its first payment.
        std::optional<QString> cloudId = *firstCloudId;
        if (kind == SaveKind::newSingle) {
            std::optional<QString> stored = co_await repository->cloudIdForLocalId(saved.value());
            cloudId = std::move(stored);
        }
        if (!screen) co_return;
        co_await commitDraftMemoPhotos(cloudId, *groupId);
        if (!screen) co_return;
    }
    // Listeners are told after the photos have been handled, so a reload started by this notice
    // comes after the attachments too.
    notifyExpenseDataChanged(_host.entryContainer());
    AnalyticsService& analytics = AnalyticsService::instance();
    if (months > 1) analytics.logInstallmentCreated(amount, months);
    ExpenseSavedEvent event;
    event.isEdit = _editing.has_value();
    event.amount = amount;
    event.ledgerScope = QStringLiteral("shared");
    event.hasPaymentMethod = hasPaymentMethod;
    event.category = AnalyticsCategory{category->name, category->isDefault};
    event.inputSource = inputSource;
    // For an instalment purchase the event reports no items, even if the form holds some.
    event.hasItems = hasItems && months < 2;
    event.hasMemo = !memo.isEmpty();
    event.memoMultiline = memo.contains(u'\n');
    event.isFixed = false;
    event.hasInstallment = months > 1;
    analytics.logExpenseSaved(event);
    _host.showEntryMessage(savedText());
    // Closing comes last, after the message has been shown through the host. The result is the
    // local id of the saved expense.
    _host.closeEntry(saved.value());
}

// The arguments are taken by value because the coroutine suspends during the write. It does not
// look at the screen after its await; save does that before using the result.
QCoro::Task<Result<qint64>> SharedExpenseEntrySession::saveSingle(SharedCategory category, QString userId, QString groupId,
                                                                  QString store) {
    const ExpenseEntryReady* ready = form();
    if (!ready) co_return Failure(QStringLiteral("The form is not ready"));
    SharedExpenseEditBuilder::Form row;
    // Holds the stored expense for an edit and nothing for a new entry, which is how the builder
    // can tell the two apart.
    row.stored = _editing;
    row.groupId = groupId;
    row.currentUserId = userId;
    row.store = store;
    row.amount = double(ready->amount);
    row.date = ready->date;
    row.memo = ready->memo;
    row.items = ready->items;
    row.isExcludedFromBudget = ready->isExcludedFromBudget;
    row.inputSource = ready->inputSource;
    row.aiSuggestedCategoryId = ready->aiSuggestedCategoryId;
    row.paymentMethodId = paymentMethodIdForSave(*ready);
    row.receiptImagePath = ready->receiptImagePath;
    row.sharedCategoryId = category.id;
    if (ready->hasInstallment()) row.installmentMonths = *ready->installmentMonths;
    // Passed as a function and not as a finished id, so an id is created only if the builder calls
    // for one.
    row.newInstallmentGroupId = &SharedExpenseEntrySession::newInstallmentGroupId;
    row.now = Instant::fromDateTime(Clock::current().now());
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    Result<qint64> saved = co_await repository->saveExpense(SharedExpenseEditBuilder::build(row));
    co_return saved;
}

QCoro::Task<Result<qint64>> SharedExpenseEntrySession::saveSeries(SharedCategory category, QString userId, QString groupId,
                                                                  QString store,
                                                                  std::shared_ptr<std::optional<QString>> firstCloudId) {
    const ExpenseEntryReady* ready = form();
    if (!ready) co_return Failure(QStringLiteral("The form is not ready"));
    const int months = ready->installmentMonths.value_or(0);
    // save comes here with two months or more, but the form is read again at this point, so the
    // count is checked again before anything is built.
    if (months <= 1) co_return Failure(QStringLiteral("Invalid installment months"));
    QString seriesId;
    // The id is looked for in order: one the stored expense already has, then one left by a failed
    // attempt, then a new one. If a first attempt creates an id and its write fails, the second
    // attempt finds it in the pending field and uses it again.
    if (_editing && _editing->installmentGroupId) seriesId = *_editing->installmentGroupId;
    else if (_pendingInstallmentGroupId) seriesId = *_pendingInstallmentGroupId;
    else {
        seriesId = newInstallmentGroupId();
        _pendingInstallmentGroupId = seriesId;
    }
    SharedExpenseEditBuilder::SeriesForm series;
    series.aiSuggestedCategoryId = ready->aiSuggestedCategoryId;
    // The total is split into the separate payments by the calculator; the builder gets the list
    // and the date of the first payment.
    series.amounts = InstallmentCalculator::getInstallmentAmounts(ready->amount, months);
    series.firstDate = ready->date;
    series.currentUserId = userId;
    series.groupId = groupId;
    series.inputSource = ready->inputSource;
    series.installmentGroupId = seriesId;
    series.isExcludedFromBudget = ready->isExcludedFromBudget;
    series.items = ready->items;
    series.memo = ready->memo;
    series.now = Instant::fromDateTime(Clock::current().now());
    series.stored = _editing;
    series.paymentMethodId = paymentMethodIdForSave(*ready);
    series.receiptImagePath = ready->receiptImagePath;
    series.sharedCategoryId = category.id;
    series.store = store;
    const QList<SharedExpense> rows = SharedExpenseEditBuilder::buildInstallmentSeries(series);
    // Noted before the rows are handed over for writing. save uses it only if that write succeeds.
    if (!rows.isEmpty()) *firstCloudId = rows.first().cloudId;
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    co_return co_await repository->saveInstallmentSeries(rows);
}

QCoro::Task<void> SharedExpenseEntrySession::commitDraftMemoPhotos(std::optional<QString> cloudId, QString groupId) {
    PhotoMemoDrafts& drafts = _host.memoDrafts();
    // With no drafts there is no commit and so no message.
    if (drafts.names().isEmpty()) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    // Without a cloud id every draft stays, with its file, and the user is told.
    const LedgerRef ledger = LedgerRef::shared(groupId);
    const PhotoMemoCommitResult result = co_await drafts.commit(_host.entryContainer(), ledger, std::move(cloudId));
    // A photo that could not be attached leads to a message only. The expense is already stored,
    // so save goes on to its closing steps.
    if (screen && result.hasFailures()) _host.showEntryMessage(photoAttachFailedText());
}

// ---- the duplicate check ----

QCoro::Task<std::optional<DuplicateCheckResult>> SharedExpenseEntrySession::checkDuplicate() {
    const std::optional<QString> groupId = groupIdOf(_host.currentLedger());
    const ExpenseEntryReady* ready = form();
    if (!groupId || !ready) co_return std::nullopt;
    // Copied before the await, so that the comparison uses the values the check was started with
    // even if the user keeps typing.
    const QDateTime date = ready->date;
    const QString store = ready->store;
    const double amount = double(ready->amount);
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    // The reason names the amount in the user's currency.
    std::shared_ptr<DuplicateDetectionService> detector = _host.entryContainer().read(duplicateDetectionServiceProvider);
    // The same date is given as start and end, which limits the search to the expense's own day. A
    // failed read gives no result instead of an error.
    const Result<QList<SharedExpense>> sameDay = co_await repository->getExpenses(*groupId, date.date(), date.date(), false);
    if (!sameDay.isSuccess()) co_return std::nullopt;
    // Converted to the ordinary expense type, so that the detector can compare them by date, store
    // and amount.
    const QList<Expense> expenses = DuplicateDetectionService::fromSharedExpenses(sameDay.value());
    co_return detector->checkDuplicateIn(expenses, date.toMSecsSinceEpoch(), store, amount);
}

// ---- deleting ----

QCoro::Task<void> SharedExpenseEntrySession::confirmDelete() {
    QPointer<QWidget> screen(_host.entryWidget());
    // Deleting as a series needs a loaded expense with the instalment flag and a series id that is
    // not blank. In other cases, including a load that failed, the question is about a single
    // expense.
    const QString seriesId = _editing && _editing->isInstallment ? _editing->installmentGroupId.value_or(QString()).trimmed() : QString();
    if (seriesId.isEmpty()) {
        co_await confirmSingleDelete();
        co_return;
    }
    const std::shared_ptr<const CurrencyFormatter> formatter = _host.entryContainer().read(currencyFormatterProvider);
    const QString groupId = _editing->groupId;
    // The action captures its ids by value and starts the deletion as a task of its own. This
    // coroutine therefore ends with the dialog and not with the deletion.
    const ExpenseEntryDialogs::Action onConfirm = [this, screen, groupId, seriesId] {
        if (screen) fireAndForget(deleteSeries(groupId, seriesId), kSharedExpenseEntrySessionTag);
    };
    const qint64 monthly = std::llround(_editing->amount);
    const QString store = _editing->store;
    const int months = int(_editing->installmentMonths.value_or(0));
    co_await ExpenseEntryDialogs::showInstallmentDeleteDialog(screen.data(), *formatter, monthly, onConfirm, store, months);
}

QCoro::Task<void> SharedExpenseEntrySession::confirmSingleDelete() {
    // The id comes from the screen's inputs and not from the loaded expense, so deleting is
    // possible even when loading failed.
    const std::optional<qint64> localId = _host.entryInputs().sharedExpenseId;
    if (!localId) co_return;
    using Style = ExpenseEntryDialogFrame::Style;
    QPointer<QWidget> screen(_host.entryWidget());
    auto* dialog = new ExpenseEntryDialogFrame(screen.data(), QStringLiteral("sharedDeleteDialog"));
    dialog->addTitle(tr3(QStringLiteral("지출 삭제"), QStringLiteral("支出削除"), QStringLiteral("Delete Expense")));
    dialog->addText(tr3(QStringLiteral("이 지출을 삭제하시겠습니까?\n삭제된 내역은 복구할 수 없습니다."),
                        QStringLiteral("この支出を削除しますか？\n削除した履歴は元に戻せません。"),
                        QStringLiteral("Delete this expense?\nDeleted records cannot be recovered.")));
    dialog->addButton(QStringLiteral("sharedDeleteCancelButton"), tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                      Style::plain, {});
    const qint64 id = *localId;
    dialog->addButton(QStringLiteral("sharedDeleteConfirmButton"), tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")),
                      Style::danger, [this, screen, id] {
                          if (screen) fireAndForget(deleteExpense(id), kSharedExpenseEntrySessionTag);
                      });
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->open();
    // Resumes whichever way the dialog finishes. The deletion, if confirmed, runs separately and
    // tests the screen and the processing flag itself.
    co_await qCoro(dialog, &QDialog::finished);
    if (alive) alive->deleteLater();
}

// Raises the processing flag shared with the screen's other long actions. Once this has run,
// finishDelete must follow while the screen exists, or the flag stays up.
void SharedExpenseEntrySession::beginDelete() {
    _host.setProcessing(true);
    _host.refresh();
}

// Lowers the flag before looking at the outcome, so that a failed deletion can be tried again.
// True means the expense is gone and the caller should close the entry; false means the error has
// been shown and the entry stays open.
bool SharedExpenseEntrySession::finishDelete(const std::optional<QString>& failure) {
    _host.setProcessing(false);
    _host.refresh();
    if (failure) {
        showError(sharedWriteFailureText(*failure, deleteFailedText()));
        return false;
    }
    notifyExpenseDataChanged(_host.entryContainer());
    AnalyticsService::instance().logExpenseDeleted(QStringLiteral("detail_screen"), std::nullopt, QStringLiteral("shared"));
    return true;
}

QCoro::Task<void> SharedExpenseEntrySession::deleteExpense(qint64 localId) {
    // The group comes from the original ledger and not the current one: the user may have switched
    // the form to another ledger, but the stored row is still in its first group.
    const std::optional<QString> groupId = _originalLedger ? groupIdOf(*_originalLedger) : std::nullopt;
    if (!groupId || _host.isProcessing()) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    beginDelete();
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    std::optional<QString> failure;
    try {
        const Result<void> deleted = co_await repository->deleteExpense(*groupId, localId);
        if (!deleted.isSuccess()) failure = deleted.failure().message;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The screen is tested first because finishDelete uses the host, which must not be touched
    // after the screen has closed.
    if (!screen || !finishDelete(failure)) co_return;
    _host.closeEntry(QStringLiteral("deleted"));
}

QCoro::Task<void> SharedExpenseEntrySession::deleteSeries(QString groupId, QString installmentGroupId) {
    if (_host.isProcessing()) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    beginDelete();
    std::shared_ptr<SharedExpenseRepository> repository = _host.entryContainer().read(sharedExpenseRepositoryProvider);
    std::optional<QString> failure;
    int count = 0;
    try {
        const Result<int> deleted = co_await repository->deleteInstallmentSeries(groupId, installmentGroupId);
        // The count of deleted rows appears only in the closing message.
        if (deleted.isSuccess()) count = deleted.value();
        else failure = deleted.failure().message;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!screen || !finishDelete(failure)) co_return;
    _host.showEntryMessage(seriesDeletedText(count), AppColors::success);
    // Closes with a text, whereas save closes with a numeric id, so the receiver can tell the
    // outcomes apart.
    _host.closeEntry(QStringLiteral("deleted"));
}

}  // namespace quillet
