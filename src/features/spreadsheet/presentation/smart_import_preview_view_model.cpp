/*
 * Holds the state of one preview and moves it from loading to loaded, saving and completed, or to
 * an error when the load or the import raises. Intents come in through send(), run as coroutines
 * in onIntent(), and each change goes through setState(), which signals the page. Choices and the
 * confirmation count only in the loaded state, so the load has to end first. Both waits can
 * outlast the view model, so the code after them checks a guarded pointer before it touches the
 * object.
 */
#include "features/spreadsheet/presentation/smart_import_preview_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "base/result.h"
#include "services/category_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kSmartImportPreviewTag = QStringLiteral("SmartImportPreview");

QString previewErrorText(const std::exception_ptr& error) { return describeException(error); }

}  // namespace

// The service is held by reference and has to outlive the view model.
SmartImportPreviewViewModel::SmartImportPreviewViewModel(std::shared_ptr<const SmartImportPreviewArgs> args,
                                                         CategoryService& categories)
    : _args(std::move(args)), _categories(categories) {}

QString SmartImportPreviewViewModel::_fallbackCategoryId(const QList<Category>& categories) {
    const QString other = QString::fromLatin1(CategoryService::kOtherCategoryId);
    if (categories.isEmpty()) return other;
    // The other category wins wherever it stands in the list; without it the first one is taken,
    // so ids food and cafe give food. An empty list still gives the other id, although no such
    // category was loaded.
    for (const Category& category : categories)
        if (category.id == other) return other;
    return categories.first().id;
}

void SmartImportPreviewViewModel::send(const SmartImportPreviewIntent& intent) {
    // Does not wait for the intent to finish; the outcome shows only as a change of state.
    fireAndForget(onIntent(intent), kSmartImportPreviewTag);
}

// The intent is taken by value, because the caller's object may be gone once the coroutine has
// been suspended.
QCoro::Task<void> SmartImportPreviewViewModel::onIntent(SmartImportPreviewIntent intent) {
    if (std::holds_alternative<LoadSmartImportPreview>(intent)) {
        co_await _load();
    } else if (const auto* change = std::get_if<ChangeSmartImportCategory>(&intent)) {
        _changeCategory(change->sourceName, change->categoryId);
    } else {
        co_await _confirm();
    }
}

QCoro::Task<void> SmartImportPreviewViewModel::_load() {
    QPointer<SmartImportPreviewViewModel> self(this);
    // Read before the wait, as is the service below, so that nothing is reached through this
    // object while it may be destroyed.
    const QStringList unmapped = _args->analysis.unmappedCategories();
    CategoryService& categoryService = _categories;
    std::exception_ptr failure;
    QList<Category> categories;
    try {
        categories = co_await categoryService.getCategories();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log::info(kSmartImportPreviewTag, QStringLiteral("category load failed: ") + previewErrorText(failure));
        if (self) self->setState(SmartImportPreviewError{previewErrorText(failure)});
        co_return;
    }
    if (!self) co_return;
    const QString fallback = _fallbackCategoryId(categories);
    QMap<QString, QString> overrides;
    // Each unmapped name gets an entry at once, so the import can be confirmed without touching a
    // drop-down.
    for (const QString& name : unmapped) overrides.insert(name, fallback);
    setState(SmartImportPreviewLoaded{std::move(categories), std::move(overrides)});
}

void SmartImportPreviewViewModel::_changeCategory(const QString& sourceName, const QString& categoryId) {
    const auto* loaded = std::get_if<SmartImportPreviewLoaded>(&_state);
    if (!loaded) return;
    // Changes a copy: an edit made directly in _state would look equal to itself in setState(),
    // and no signal would follow.
    SmartImportPreviewLoaded changed = *loaded;
    changed.categoryOverrides.insert(sourceName, categoryId);
    setState(std::move(changed));
}

QCoro::Task<void> SmartImportPreviewViewModel::_confirm() {
    const auto* loaded = std::get_if<SmartImportPreviewLoaded>(&_state);
    if (!loaded) co_return;
    QPointer<SmartImportPreviewViewModel> self(this);
    // Held by the frame: the import goes on when the page is gone.
    const std::shared_ptr<const SmartImportPreviewArgs> args = _args;
    // Copied out because setState() replaces _state, after which loaded points to nothing valid.
    QMap<QString, QString> overrides = loaded->categoryOverrides;
    // Set before the wait, so a second confirmation finds the saving state and returns at the top.
    setState(SmartImportPreviewSaving{loaded->categories, overrides});
    std::exception_ptr failure;
    ImportResult result;
    try {
        // The shared args are const, so the commit function gets a copy of its own.
        SmartImportAnalysis analysis = args->analysis;
        result = co_await args->onCommit(std::move(analysis), std::move(overrides));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log::info(kSmartImportPreviewTag, QStringLiteral("commit failed: ") + previewErrorText(failure));
        if (self) self->setState(SmartImportPreviewError{previewErrorText(failure)});
        co_return;
    }
    // When the view model is gone the import has still run; only its result is dropped.
    if (self) self->setState(SmartImportPreviewCompleted{std::move(result)});
}

void SmartImportPreviewViewModel::setState(SmartImportPreviewUiState state) {
    // An equal state ends here without a signal, which spares the page a redraw.
    if (state == _state) return;
    // Stored before the signal, since render() reads the state back from the view model.
    _state = std::move(state);
    emit stateChanged();
}

const FamilyProvider<SmartImportPreviewViewModel, const SmartImportPreviewArgs*> smartImportPreviewViewModelProvider{
    [](Ref&, const SmartImportPreviewArgs* const& args) {
        // The view model shares the args, so their address cannot be taken
        // by another page's args while this member lives.
        auto viewModel = std::make_shared<SmartImportPreviewViewModel>(args->shared_from_this(), CategoryService::instance());
        // Loading starts before the page has the view model, so the first state the page sees may
        // be loading or a later one.
        viewModel->send(LoadSmartImportPreview{});
        return viewModel;
    },
    QStringLiteral("smartImportPreviewViewModelProvider"), /*autoDispose=*/true};

}  // namespace quillet
