/*
 * Runs the income entry form as a set of whole states: loading, then ready or error, and saved
 * after a successful save or delete. Intents enter through onIntent, which either edits a copy of
 * the ready form at once or runs a coroutine that reads or writes a repository. The handlers work
 * on copies, because publishing a state replaces the one that ready() points into, and after a
 * wait they check that the view model still exists before they publish. Two members outlive the
 * single states: the seeds used by each shared category load, and the remembered shared income
 * that later saves and deletes rely on.
 */
#include "features/income/presentation/income_entry_view_model.h"

#include "base/log.h"
#include "core/rounding.h"
#include "core/text/optional_text.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_repository.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

namespace quillet {

namespace {

const QString kIncomeEntryTag = QStringLiteral("IncomeEntry");
const QString kIncomeNotFound = QStringLiteral("Income not found");
const QString kSharedIncomeNotFound = QStringLiteral("Shared income not found");

// An empty group id means the personal ledger, the same rule as in isSharedMode().
bool isSharedGroup(const std::optional<QString>& groupId) { return groupId && !groupId->isEmpty(); }

IncomeCategory incomeCategoryOf(const SharedIncomeCategory& shared) {
    IncomeCategory category;
    category.id = shared.id;
    category.name = shared.name;
    // Every shared category shows this one icon; no icon is taken from the shared row.
    category.iconName = QStringLiteral("payments");
    category.sortOrder = shared.sortOrder;
    category.isSeed = shared.isSeed;
    return category;
}

// The form's fields from a stored income, personal or shared: the amount
// rounded to whole units, absent texts empty.
template <typename StoredIncome>
void fillFromStored(IncomeEntryReady& form, const StoredIncome& income, const std::optional<QString>& categoryId) {
    // The form holds whole units only, and a later save writes this rounded value back to the
    // store.
    form.amount = roundHalfAwayFromZero(income.amount);
    // Handed in separately because the two kinds of income keep it in different fields: categoryId
    // and sharedIncomeCategoryId.
    form.categoryId = categoryId.value_or(QString());
    form.date = income.dateTime();
    form.source = income.source.value_or(QString());
    form.memo = income.memo.value_or(QString());
    form.isFixedIncome = income.isFixedIncome;
}

}  // namespace

const AutoDisposeProvider<IncomeEntryViewModel> incomeEntryViewModelProvider{
    [](Ref& ref) {
        // The lambda below keeps this reference and looks the user up at each call, so the
        // container must outlive the view model.
        ProviderContainer& container = ref.container();
        return std::make_shared<IncomeEntryViewModel>(
            ref.watch(incomeCategoryRepositoryProvider), [&container] { return signedInAccountUserId(container); },
            ref.watch(incomeRepositoryProvider), ref.watch(sharedIncomeCategoryRepositoryProvider), ref.watch(sharedIncomeRepositoryProvider));
    },
    QStringLiteral("incomeEntryViewModelProvider")};

std::optional<IncomeCategory> IncomeEntryReady::selectedCategory() const {
    for (const IncomeCategory& category : categories)
        if (category.id == categoryId) return category;
    // Reached when the id is empty or belongs to a category that is not in the current list;
    // reportSave then logs "unknown".
    return std::nullopt;
}

IncomeEntryViewModel::IncomeEntryViewModel(std::shared_ptr<IncomeCategoryRepository> categories, UserIdGetter currentUserId,
                                           std::shared_ptr<IncomeRepository> incomes,
                                           std::shared_ptr<SharedIncomeCategoryRepository> sharedCategories,
                                           std::shared_ptr<SharedIncomeRepository> sharedIncomes, QObject* parent)
    : QObject(parent),
      _categories(std::move(categories)),
      _currentUserId(std::move(currentUserId)),
      _incomes(std::move(incomes)),
      _sharedCategories(std::move(sharedCategories)),
      _sharedIncomes(std::move(sharedIncomes)) {
    // With these substitutes the methods can call the shared repositories and the user id getter
    // without null checks. The personal repositories get none and must be given.
    if (!_sharedCategories) _sharedCategories = std::make_shared<UnavailableSharedIncomeCategoryRepository>();
    if (!_sharedIncomes) _sharedIncomes = std::make_shared<UnavailableSharedIncomeRepository>();
    if (!_currentUserId) _currentUserId = [] { return std::optional<QString>(); };
}

void IncomeEntryViewModel::setState(IncomeEntryUiState state) {
    // The new state is in place before the signal goes out, so a slot that reads state() sees it.
    // A pointer taken from ready() before this call must not be used afterwards.
    _state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> IncomeEntryViewModel::onIntent(IncomeEntryIntent intent) {
    // The intent is a by-value parameter, so it lives in the coroutine's frame across waits and
    // its contents may be moved out.
    if (auto* init = std::get_if<InitNewIncome>(&intent)) {
        co_await initNewIncome(std::move(*init));
    } else if (auto* edit = std::get_if<LoadIncomeForEdit>(&intent)) {
        co_await loadIncomeForEdit(std::move(*edit));
    } else if (auto* switchLedgerIntent = std::get_if<SwitchIncomeLedger>(&intent)) {
        co_await switchLedger(std::move(*switchLedgerIntent));
    } else if (const auto* add = std::get_if<AddIncomeCategoryInline>(&intent)) {
        co_await addCategoryInline(add->name);
    } else if (std::holds_alternative<SaveIncome>(intent)) {
        co_await saveIncome();
    } else if (std::holds_alternative<DeleteIncome>(intent)) {
        co_await deleteIncome();
    } else {
        // What remains are the five field edits. A new kind of intent would also land here and be
        // published as an unchanged form, so it needs a branch of its own.
        applyFieldIntent(intent);
    }
}

void IncomeEntryViewModel::applyFieldIntent(const IncomeEntryIntent& intent) {
    const IncomeEntryReady* current = ready();
    if (!current) return;
    IncomeEntryReady form = *current;
    if (const auto* amount = std::get_if<UpdateIncomeAmount>(&intent)) {
        form.amount = amount->amount;
        // A new amount or category drops the last error message; a new date, source or memo leaves
        // it standing.
        form.errorMessage.reset();
    } else if (const auto* category = std::get_if<SelectIncomeCategory>(&intent)) {
        form.categoryId = category->categoryId;
        form.errorMessage.reset();
    } else if (const auto* date = std::get_if<SelectIncomeDate>(&intent)) {
        form.date = date->date;
    } else if (const auto* source = std::get_if<UpdateIncomeSource>(&intent)) {
        form.source = source->source;
    } else if (const auto* memo = std::get_if<UpdateIncomeMemo>(&intent)) {
        form.memo = memo->memo;
    }
    setState(std::move(form));
}

QCoro::Task<QList<IncomeCategory>> IncomeEntryViewModel::loadCategories(std::optional<QString> groupId) {
    if (!isSharedGroup(groupId)) {
        const Result<QList<IncomeCategory>> personal = co_await _categories->getAll();
        co_return personal.isSuccess() ? personal.value() : QList<IncomeCategory>();
    }
    // Arguments as locals: g++ 12 may destroy a temporary of a co_await expression twice.
    std::optional<QString> userId = _currentUserId();
    // LoadIncomeForEdit does not touch the seeds, so on a fresh view model an edit passes an empty
    // list here. The group id can be dereferenced because the personal case has already returned.
    const Result<QList<SharedIncomeCategory>> shared = co_await _sharedCategories->ensureSeedCategories(std::move(userId), *groupId, _seeds);
    QList<IncomeCategory> categories;
    if (shared.isSuccess())
        for (const SharedIncomeCategory& category : shared.value()) categories.append(incomeCategoryOf(category));
    co_return categories;
}

QCoro::Task<void> IncomeEntryViewModel::initNewIncome(InitNewIncome intent) {
    // Kept as a member because addCategoryInline loads the categories again later and needs the
    // same seeds then.
    _seeds = intent.seeds;
    setState(IncomeEntryLoading{});
    QPointer<IncomeEntryViewModel> self(this);
    QList<IncomeCategory> categories = co_await loadCategories(intent.sharedGroupId);
    // The QPointer is a local of the coroutine and turns null if the view model is destroyed
    // during the wait. Members may be touched only after this check.
    if (!self) co_return;
    IncomeEntryReady form;
    form.date = intent.initialDate.value_or(Clock::current().now());
    form.categories = std::move(categories);
    form.sharedGroupId = intent.sharedGroupId;
    setState(std::move(form));
}

QCoro::Task<void> IncomeEntryViewModel::loadIncomeForEdit(LoadIncomeForEdit intent) {
    setState(IncomeEntryLoading{});
    QPointer<IncomeEntryViewModel> self(this);
    QList<IncomeCategory> categories = co_await loadCategories(intent.sharedGroupId);
    if (!self) co_return;

    IncomeEntryReady form;
    form.categories = std::move(categories);
    // This id marks the form as an edit: deleteIncome does nothing without it, and savePersonal
    // chooses between a new row and an update by it.
    form.editingIncomeId = intent.incomeId;
    if (isSharedGroup(intent.sharedGroupId)) {
        const Result<std::optional<SharedIncome>> found = co_await _sharedIncomes->getByCloudId(intent.incomeId, *intent.sharedGroupId);
        if (!self) co_return;
        // A read that succeeds but finds no row ends in the same error state as a failed read.
        if (found.isFailure() || !found.value()) {
            setState(IncomeEntryError{kIncomeNotFound});
            co_return;
        }
        const SharedIncome& income = *found.value();
        // The form has no place for the local row id and the creator, which saveShared and
        // deleteIncome need. A row with an empty group id is taken to belong to the group asked
        // for: loaded through "g1", it is remembered under "g1".
        _sharedIncome = RememberedSharedIncome{income.groupId.isEmpty() ? *intent.sharedGroupId : income.groupId, income.id,
                                               income.createdByUserId, income.cloudId};
        fillFromStored(form, income, income.sharedIncomeCategoryId);
        form.sharedGroupId = intent.sharedGroupId;
        setState(std::move(form));
        co_return;
    }
    // The personal store answers without a wait, so no further check of self is needed from here
    // on.
    const Result<std::optional<Income>> found = _incomes->getById(intent.incomeId);
    if (found.isFailure() || !found.value()) {
        setState(IncomeEntryError{kIncomeNotFound});
        co_return;
    }
    const Income& income = *found.value();
    fillFromStored(form, income, income.categoryId);
    form.editingIncomeId = income.id;
    // Kept whole for two uses: savePersonal copies from it what the form does not hold, and
    // deleteIncome takes its presence as proof that the income came from the personal ledger.
    form.originalIncome = income;
    setState(std::move(form));
}

QCoro::Task<void> IncomeEntryViewModel::switchLedger(SwitchIncomeLedger intent) {
    _seeds = intent.seeds;
    const IncomeEntryReady* current = ready();
    if (!current) co_return;
    // None, empty and blank all become an empty text, and "g1 " equals "g1". A switch to the
    // ledger already shown thus ends below without a reload and keeps the chosen category.
    const QString newGroupId = intent.sharedGroupId.value_or(QString()).trimmed();
    if (newGroupId == current->sharedGroupId.value_or(QString()).trimmed()) co_return;

    // Copied before the loading state is published, since that destroys the form current points
    // to.
    IncomeEntryReady form = *current;
    const std::optional<IncomeCategory> selected = form.selectedCategory();
    // While loading is shown ready() gives null, so field edits arriving during the wait are
    // dropped instead of being overwritten by the copy published at the end.
    setState(IncomeEntryLoading{});
    QPointer<IncomeEntryViewModel> self(this);
    QList<IncomeCategory> categories = co_await loadCategories(newGroupId);
    if (!self) co_return;

    // A category of exactly the same name stands for the chosen one in the new ledger.
    form.categoryId.clear();
    if (selected) {
        for (const IncomeCategory& category : categories) {
            // With "Salary" chosen, a "Salary" in the new ledger is taken with its own id, but
            // "salary" is not. Without a match the id stays empty and canSave() is false until the
            // user picks a category.
            if (category.name != selected->name) continue;
            form.categoryId = category.id;
            break;
        }
    }
    form.categories = std::move(categories);
    form.isSaving = false;
    form.errorMessage.reset();
    form.sharedGroupId = newGroupId.isEmpty() ? std::nullopt : std::optional<QString>(newGroupId);
    setState(std::move(form));
}

QCoro::Task<void> IncomeEntryViewModel::addCategoryInline(QString name) {
    const IncomeEntryReady* current = ready();
    if (!current) co_return;
    name = name.trimmed();
    if (name.isEmpty()) co_return;
    // Copied before the wait, as current points into the state and may not be used after it.
    const std::optional<QString> groupId = current->isSharedMode() ? current->sharedGroupId : std::nullopt;
    QPointer<IncomeEntryViewModel> self(this);

    std::optional<QString> newId;
    std::optional<QString> failure;
    if (groupId) {
        const Result<SharedIncomeCategory> added = co_await _sharedCategories->addCategory(*groupId, name);
        if (added.isSuccess()) newId = added.value().id;
        else {
            failure = added.failure().message;
            log::debug(kIncomeEntryTag, QStringLiteral("공유 수입 카테고리 추가 실패: ") + *failure);
        }
    } else {
        IncomeCategory category;
        category.name = name;
        const Result<QString> added = co_await _categories->add(category);
        if (added.isSuccess()) newId = added.value();
        else {
            failure = added.failure().message;
            log::debug(kIncomeEntryTag, QStringLiteral("카테고리 추가 실패: ") + *failure);
        }
    }
    if (!self) co_return;
    std::optional<QList<IncomeCategory>> reloaded;
    // Only a successful add reloads the list. The later dereference of reloaded relies on this
    // same condition.
    if (newId) {
        reloaded = co_await loadCategories(groupId);
        if (!self) co_return;
    }
    // Applied to the form as it is now; other fields stay as they became meanwhile.
    const IncomeEntryReady* now = ready();
    // If the form is no longer ready, for example because it was saved meanwhile, the result of
    // the add is not shown.
    if (!now) co_return;
    IncomeEntryReady form = *now;
    if (newId) {
        form.categoryId = *newId;
        form.categories = *reloaded;
    } else {
        form.errorMessage = failure;
    }
    setState(std::move(form));
}

QCoro::Task<void> IncomeEntryViewModel::saveIncome() {
    const IncomeEntryReady* current = ready();
    // The isSaving test keeps a second save from starting while the first one waits.
    if (!current || !current->canSave() || current->isSaving) co_return;
    // The outcome is built from the form as it is now, whatever changes meanwhile.
    IncomeEntryReady snapshot = *current;
    snapshot.isSaving = true;
    snapshot.errorMessage.reset();
    setState(snapshot);
    QPointer<IncomeEntryViewModel> self(this);

    // (No co_await inside a conditional expression: g++ 12 mis-compiles it.)
    std::optional<Result<QString>> saved;
    // Both helpers take the form by reference. The snapshot lives in this coroutine's frame and so
    // outlasts them, provided they are awaited here.
    if (snapshot.isSharedMode()) saved = co_await saveShared(snapshot);
    else saved = co_await savePersonal(snapshot);
    if (!self) co_return;
    if (saved->isFailure()) {
        // If the flag stayed set, the guard at the top would drop every further attempt to save.
        snapshot.isSaving = false;
        snapshot.errorMessage = saved->failure().message;
        setState(std::move(snapshot));
        co_return;
    }
    reportSave(snapshot);
    setState(IncomeEntrySaved{saved->value(), snapshot.date, false});
}

QCoro::Task<Result<QString>> IncomeEntryViewModel::savePersonal(const IncomeEntryReady& form) {
    Income income;
    income.id = form.editingIncomeId.value_or(QString());
    income.amount = double(form.amount);
    income.categoryId = form.categoryId.isEmpty() ? std::nullopt : std::optional<QString>(form.categoryId);
    income.date = form.date.toMSecsSinceEpoch();
    income.source = trimmedTextOrNone(form.source);
    income.memo = trimmedTextOrNone(form.memo);
    income.isFixedIncome = form.isFixedIncome;
    // The record starts out blank, so the link to a fixed income and the creation time must be
    // carried over from the loaded row.
    if (form.originalIncome) {
        income.fixedIncomeId = form.originalIncome->fixedIncomeId;
        income.createdAt = form.originalIncome->createdAt;
    }
    // A new income goes in with an empty id, and the id that save() answers with becomes the
    // result.
    if (!form.editingIncomeId) co_return _incomes->save(income);

    // The store answers success for an income that is gone; the form must
    // not claim it was saved.
    const Result<bool> updated = _incomes->updateLive(income);
    // There are three outcomes: a failed call passes its own failure on, false becomes "Income not
    // found", and true answers with the edited id.
    if (updated.isFailure()) co_return updated.failure();
    if (!updated.value()) co_return Failure(kIncomeNotFound);
    co_return Success<QString>{*form.editingIncomeId};
}

QCoro::Task<Result<QString>> IncomeEntryViewModel::saveShared(const IncomeEntryReady& form) {
    SharedIncome income;
    // For a loaded shared income the record carries the ids of its row; otherwise both stay at
    // their defaults.
    if (_sharedIncome) {
        income.id = _sharedIncome->localId;
        income.cloudId = _sharedIncome->cloudId;
    }
    // Dereferenced without a test: saveIncome calls this method only when isSharedMode() holds.
    income.groupId = *form.sharedGroupId;
    income.sharedIncomeCategoryId = form.categoryId.isEmpty() ? std::nullopt : std::optional<QString>(form.categoryId);
    // An edit keeps the creator: an income made by "u1" and saved by "u2" is still written with
    // "u1". The signed-in user is used for a new income or an unknown creator, and without a
    // session the field is empty.
    income.createdByUserId = _sharedIncome && !_sharedIncome->createdByUserId.isEmpty()
                                 ? _sharedIncome->createdByUserId
                                 : _currentUserId().value_or(QString());
    income.amount = double(form.amount);
    income.date = form.date.toMSecsSinceEpoch();
    income.source = trimmedTextOrNone(form.source);
    income.memo = trimmedTextOrNone(form.memo);
    income.isFixedIncome = form.isFixedIncome;
    const Result<qint64> saved = co_await _sharedIncomes->saveIncome(income);
    // The number in a successful answer is not passed on, since the form knows a shared income by
    // its cloud id.
    if (saved.isFailure()) co_return saved.failure();
    if (form.editingIncomeId) co_return Success<QString>{*form.editingIncomeId};
    co_return Success<QString>{_sharedIncome ? _sharedIncome->cloudId.value_or(QString()) : QString()};
}

void IncomeEntryViewModel::reportSave(const IncomeEntryReady& form) {
    const std::optional<IncomeCategory> category = form.selectedCategory();
    IncomeSavedEvent event;
    event.isEdit = form.editingIncomeId.has_value();
    event.amount = form.amount;
    event.ledgerScope = form.isSharedMode() ? QStringLiteral("shared") : QStringLiteral("personal");
    // When the chosen category is not in the list, the seed flag stays unset rather than false.
    event.category = {category ? category->name : QStringLiteral("unknown"),
                      category ? std::optional<bool>(category->isSeed) : std::nullopt};
    // For source and memo only their presence is reported, and a text of blanks counts as absent.
    event.hasSource = !form.source.trimmed().isEmpty();
    event.hasMemo = !form.memo.trimmed().isEmpty();
    event.isFixedIncome = form.isFixedIncome;
    AnalyticsService::instance().logIncomeSaved(event);
}

QCoro::Task<void> IncomeEntryViewModel::deleteIncome() {
    const IncomeEntryReady* current = ready();
    // A form without an id has nothing to delete. canSave() is not asked, so an income can be
    // deleted even while its amount is 0.
    if (!current || !current->editingIncomeId) co_return;
    IncomeEntryReady snapshot = *current;
    snapshot.isSaving = true;
    setState(snapshot);
    QPointer<IncomeEntryViewModel> self(this);

    // The delete goes to the ledger the income was loaded from, even while
    // the form has switched to another one for a pending move: only there
    // does its id (or the remembered shared row) name it.
    const bool loadedShared = !snapshot.originalIncome && (_sharedIncome || snapshot.isSharedMode());
    Result<void> deleted = ok();
    if (loadedShared) {
        // The shared delete names its row by the local id, so without one it fails here and no
        // call is made.
        if (!_sharedIncome || !_sharedIncome->localId) {
            deleted = Failure(kSharedIncomeNotFound);
        } else {
            deleted = co_await _sharedIncomes->deleteIncome(_sharedIncome->groupId, *_sharedIncome->localId);
            if (!self) co_return;
        }
    } else {
        deleted = _incomes->remove(*snapshot.editingIncomeId);
    }
    // On failure the form comes back with the message and without the busy flag, so the user can
    // try again.
    if (deleted.isFailure()) {
        snapshot.isSaving = false;
        snapshot.errorMessage = deleted.failure().message;
        setState(std::move(snapshot));
        co_return;
    }
    if (loadedShared) AnalyticsService::instance().logIncomeDeleted(QStringLiteral("shared"));
    else AnalyticsService::instance().logIncomeDeleted();
    setState(IncomeEntrySaved{*snapshot.editingIncomeId, snapshot.date, true});
}

}  // namespace quillet
