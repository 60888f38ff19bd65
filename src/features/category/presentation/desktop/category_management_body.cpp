/*
 * Turns the states of the category view model into what one ledger's page body shows: a spinner,
 * an error with a retry button, or a list of rows with dialogs over it. User actions go out as
 * messages to the view model, and each state change leads to a render, which rebuilds the rows,
 * shows new messages and then builds or drops overlays to match. A dialog's cancel or confirm only
 * sends a message; the dialog goes when a state no longer asks for it. The income variant just
 * hosts another view.
 */
#include "features/category/presentation/desktop/category_management_body.h"

#include "core/shell/shell_providers.h"
#include "features/category/presentation/category_management_messages.h"
#include "features/category/presentation/category_management_view_model.h"
#include "features/category/presentation/desktop/category_delete_overlay.h"
#include "features/category/presentation/desktop/category_edit_overlay.h"
#include "features/category/presentation/widgets/income_category_management_view.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_rows_model.h"
#include "widgets/category_tile_list.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/scrim_overlay.h"
#include "widgets/snack_message.h"

#include <QMenu>

#include <type_traits>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

using Entry = CategoryRowsModel::Entry;
using Kind = CategoryRowsModel::Kind;

// Entries are filled by position: kind, id, text, icon, whether the row can be reordered, and a
// number that only the spacer rows set.
Entry band(const QString& text) { return {Kind::band, {}, text, {}, false, 0}; }
Entry tile(const Category& category, bool reorderable) {
    return {Kind::tile, category.id, category.name, category.emoji, reorderable, 0};
}

}  // namespace

CategoryManagementBody::CategoryManagementBody(ProviderContainer& container, LedgerRef ledger, bool isIncome,
                                               QWidget* parent)
    : QWidget(parent), _container(container), _ledger(std::move(ledger)) {
    setObjectName(isIncome ? QStringLiteral("category_management_income_body")
                           : QStringLiteral("category_management_expense_body"));
    // The income body stops here, so the view model, the row model, the list and the pages stay
    // null. Code that uses them has to run on an expense body or check first.
    if (isIncome) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        _incomeView = new IncomeCategoryManagementView(container, _ledger, this);
        layout->addWidget(_incomeView);
        return;
    }
    _pages = new QStackedLayout(this);
    _loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new ProgressSpinner(32, _loading), 0, Qt::AlignCenter);
    _pages->addWidget(_loading);

    _error = new QWidget(this);
    auto* errorLayout = new QVBoxLayout(_error);
    errorLayout->setContentsMargins(32, 32, 32, 32);
    errorLayout->addStretch(1);
    auto* errorIcon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), _error);
    errorIcon->setFont(IconFont::font(64));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    errorLayout->addWidget(errorIcon);
    _errorText = plainLabel(QString(), QStringLiteral("category_error_text"), _error);
    _errorText->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(_errorText);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), _error);
    retry->setObjectName(QStringLiteral("category_retry"));
    // The view model is looked up at click time, so the button follows a replacement made by the
    // listener below.
    connect(retry, &QPushButton::clicked, this, [this] { _viewModel->send(LoadCategories{}); });
    errorLayout->addWidget(retry, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);
    _pages->addWidget(_error);

    _model = new CategoryRowsModel(this);
    _list = new CategoryTileList(_model, this);
    _list->setObjectName(QStringLiteral("category_list"));
    // Bands, the hint and spacers take up rows but hold an empty optional, so a tap on them sends
    // nothing.
    _list->onTap = [this](int row) {
        if (row < _rowCategories.size() && _rowCategories[row]) _viewModel->send(OpenEditDialog{*_rowCategories[row]});
    };
    _list->onMore = [this](int row, const QPoint& globalPos) {
        if (row < _rowCategories.size() && _rowCategories[row]) showActions(*_rowCategories[row], globalPos);
    };
    // The slot is a gap counted with the moved tile still in place, so a move downwards loses one.
    // With the custom rows starting at 1, dragging row 1 to slot row 4 gives old index 0 and slot
    // 3, hence new index 2; dragging row 3 to slot row 1 gives 2 and 0, with nothing to subtract.
    _list->onReorder = [this](int fromRow, int slotRow) {
        const int oldIndex = fromRow - _firstCustomRow;
        const int slot = slotRow - _firstCustomRow;
        reorder(oldIndex, slot > oldIndex ? slot - 1 : slot);
    };
    _pages->addWidget(_list);

    // Holding the entry keeps the view model while the page shows it.
    _container.listen(categoryManagementViewModelProvider(_ledger), this,
                      [this](const std::shared_ptr<CategoryManagementViewModel>& viewModel) {
                          // Cut the old connection before the pointer is replaced. Otherwise a
                          // view model still held elsewhere would go on triggering renders, and a
                          // second delivery of the same one would connect it twice.
                          if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
                          _viewModel = viewModel;
                          connect(_viewModel.get(), &CategoryManagementViewModel::stateChanged, this,
                                  &CategoryManagementBody::render);
                          // The signal reports later changes only, so the state the view model
                          // already has is drawn here.
                          render();
                      },
                      /*fireImmediately=*/true);
}

CategoryManagementBody::~CategoryManagementBody() = default;

// Needs an expense body, as the income one has no view model to send to.
void CategoryManagementBody::reorder(int oldIndex, int newIndex) {
    _viewModel->send(ReorderCategories{oldIndex, newIndex});
}

int CategoryManagementBody::rowOf(const QString& categoryId) const { return _model ? _model->rowOf(categoryId) : -1; }

// Picks the page for the current state; whatever is neither loaded nor an error shows the spinner.
void CategoryManagementBody::render() {
    const CategoryManagementUiState& state = _viewModel->state();
    if (const auto* loaded = std::get_if<CategoryManagementLoaded>(&state)) {
        renderLoaded(*loaded);
        return;
    }
    // With no previous state to compare against, a message in the next loaded state counts as new
    // even if the same text was shown before.
    _previous.reset();
    // Dialogs belong to the loaded list. A default-built state is passed so that the usual sync
    // code takes them down.
    syncOverlays(CategoryManagementLoaded{});
    if (const auto* error = std::get_if<CategoryManagementError>(&state)) {
        // A shared ledger gets one fixed text whatever the error says; a personal one shows the
        // localized message of the error.
        _errorText->setText(_ledger.isShared()
                                ? tr3(QStringLiteral("가계부 카테고리를 불러오지 못했어요."),
                                      QStringLiteral("家計簿カテゴリーを読み込めませんでした。"),
                                      QStringLiteral("Could not load ledger categories."))
                                : localizeCategoryManagementMessage(currentLanguage(), error->message));
        _pages->setCurrentWidget(_error);
    } else {
        _pages->setCurrentWidget(_loading);
    }
}

// Rebuilds all rows from the state. The order at the end matters: showMessages compares with the
// state before this one, so `_previous` is replaced last.
void CategoryManagementBody::renderLoaded(const CategoryManagementLoaded& loaded) {
    QList<Entry> entries;
    _rowCategories.clear();
    // Both lists grow only through this helper, which keeps their indexes equal. The callbacks of
    // the list rely on that to get from a row to its category.
    const auto add = [&](const Entry& entry, std::optional<Category> category = std::nullopt) {
        entries.append(entry);
        _rowCategories.append(std::move(category));
    };
    add(band(tr3(QStringLiteral("사용자 정의 카테고리 (길게 눌러 순서 변경)"), QStringLiteral("カスタムカテゴリー（長押しで順序変更）"),
                 QStringLiteral("Custom Categories (long press to reorder)"))));
    const QList<Category> custom = loaded.customCategories();
    // Just the heading precedes, so this is 1. Taking it from the list keeps the drop positions
    // right if another row is ever added above.
    _firstCustomRow = int(entries.size());
    if (custom.isEmpty()) {
        add({Kind::hint, {}, tr3(QStringLiteral("사용자 정의 카테고리가 없습니다.\n+ 버튼을 눌러 추가해보세요!"),
                                 QStringLiteral("カスタムカテゴリーがありません。\n＋ボタンを押して追加してみましょう！"),
                                 QStringLiteral("No custom categories.\nTap + to add one!")),
             {}, false, 0});
    }
    for (const Category& category : custom) add(tile(category, true), category);
    add({Kind::space, {}, {}, {}, false, 16});
    add(band(tr3(QStringLiteral("기본 카테고리"), QStringLiteral("デフォルトカテゴリー"), QStringLiteral("Default Categories"))));
    for (const Category& category : loaded.defaultCategories()) add(tile(category, false), category);
    // Lets the last tile scroll clear of the floating add button, which lies over the list.
    add({Kind::space, {}, {}, {}, false, 80});
    _model->setEntries(entries);
    _pages->setCurrentWidget(_list);
    showMessages(loaded);
    syncOverlays(loaded);
    _previous = loaded;
}

// Each text is compared with that of the previous loaded state, so a render for another reason,
// such as a dialog opening, does not repeat it. The same text can appear again once a state in
// between has lacked it.
void CategoryManagementBody::showMessages(const CategoryManagementLoaded& loaded) {
    // A message is shown once, when a state brings it.
    const bool newSuccess = loaded.successMessage && (!_previous || _previous->successMessage != loaded.successMessage);
    const bool newError = loaded.errorMessage && (!_previous || _previous->errorMessage != loaded.errorMessage);
    const AppLanguage language = currentLanguage();
    // Only a new success announces changed data to the rest of the app; an error just shows its
    // text.
    if (newSuccess) {
        notifyExpenseDataChanged(_container);
        SnackMessage::of(window())->showMessage(localizeCategoryManagementMessage(language, *loaded.successMessage),
                                                3000, AppColors::success);
    }
    if (newError) {
        SnackMessage::of(window())->showMessage(localizeCategoryManagementMessage(language, *loaded.errorMessage), 3000,
                                                AppColors::danger);
    }
}

// Brings the overlays in line with the state and can run any number of times: one that still fits
// is kept and updated, the others are dropped or built.
void CategoryManagementBody::syncOverlays(const CategoryManagementLoaded& loaded) {
    // Takes the pointer by reference and leaves it null, which the checks below read as "not
    // open". The overlay is hidden at once but deleted from the event loop, because the call can
    // come out of one of its own handlers: cancel sends a message, and the resulting state leads
    // back here.
    const auto drop = [](auto*& overlay) {
        if (!overlay) return;
        // A late Enter or click on a dialog on its way out sends nothing.
        overlay->onDismiss = nullptr;
        // The processing layer is a bare ScrimOverlay without these two handlers, so the branch
        // must not be compiled for it. Dereferencing gives a reference type, hence the
        // remove_reference before comparing.
        if constexpr (!std::is_same_v<std::remove_reference_t<decltype(*overlay)>, ScrimOverlay>) {
            overlay->onCancel = nullptr;
            overlay->onConfirm = nullptr;
        }
        overlay->hide();
        overlay->deleteLater();
        overlay = nullptr;
    };
    // The add dialog sits lowest, then the edit dialog, then the delete dialog.
    const bool wantAdd = loaded.showAddDialog;
    // Add and edit share one overlay pointer, so add wins if a state asks for both.
    const bool wantEdit = !wantAdd && loaded.editingCategory.has_value();
    if (wantAdd || wantEdit) {
        const std::optional<Category> editing = wantEdit ? loaded.editingCategory : std::nullopt;
        // Fits when both are for adding or both edit the same id. A state that only flips the
        // processing flag thus keeps the open dialog, while going from one category to another
        // builds a new one.
        const bool same = _editOverlay && _editOverlay->editing().has_value() == editing.has_value() &&
                          (!editing || _editOverlay->editing()->id == editing->id);
        if (!same) {
            drop(_editOverlay);
            _editOverlay = new CategoryEditOverlay(this, editing);
            // The captured mode holds for the overlay's whole life, since a switch between add and
            // edit fails the test above and builds a new one.
            _editOverlay->onCancel = [this, wantAdd] {
                if (wantAdd) _viewModel->send(CloseAddDialog{});
                else _viewModel->send(CloseEditDialog{});
            };
            _editOverlay->onConfirm = [this, editing](const QString& name, const QString& icon) {
                if (editing) _viewModel->send(UpdateCategory{editing->id, name, icon});
                else _viewModel->send(AddCategory{name, icon});
            };
        }
        _editOverlay->setProcessing(loaded.isProcessing);
    } else {
        drop(_editOverlay);
    }
    if (loaded.deleteInfo) {
        // Matched by id alone: as long as the same category is asked for, the overlay keeps the
        // info and the movable categories it was built with.
        if (!_deleteOverlay || _deleteOverlay->info().category.id != loaded.deleteInfo->category.id) {
            drop(_deleteOverlay);
            _deleteOverlay = new CategoryDeleteOverlay(this, *loaded.deleteInfo,
                                                       loaded.getMovableCategories(loaded.deleteInfo->category.id));
            // Copied because the handler runs later, when the state behind `loaded` may have been
            // replaced.
            const QString id = loaded.deleteInfo->category.id;
            _deleteOverlay->onCancel = [this] { _viewModel->send(CloseDeleteDialog{}); };
            _deleteOverlay->onConfirm = [this, id](const std::optional<QString>& target) {
                _viewModel->send(DeleteCategory{id, target});
            };
        }
        _deleteOverlay->setProcessing(loaded.isProcessing);
    } else {
        drop(_deleteOverlay);
    }
    // One layer serves a whole run of processing states and goes with the first state that is not
    // processing.
    if (loaded.isProcessing && !_processing) {
        _processing = new ScrimOverlay(this, 0.26, /*withCard=*/false);
        _processing->setObjectName(QStringLiteral("category_processing_layer"));
        auto* layout = new QVBoxLayout(_processing);
        layout->addWidget(new ProgressSpinner(36, _processing), 0, Qt::AlignCenter);
    } else if (!loaded.isProcessing) {
        drop(_processing);
    }
    // A dialog built in this pass would otherwise lie above a layer left from an earlier one.
    if (_processing) _processing->raise();
}

// The popup call returns before anything is chosen, so each action holds its own copy of the
// category, and the menu deletes itself on closing.
void CategoryManagementBody::showActions(const Category& category, const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("category_actions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppColors& colours = AppColors::of(this);
    connect(menu->addAction(IconFont::icon(QStringLiteral("edit"), colours.textPrimary, 18), tr3(QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit"))), &QAction::triggered, this,
                    [this, category] { _viewModel->send(OpenEditDialog{category}); });
    // A default category can be edited but offers no delete action.
    if (!category.isDefault) {
        connect(menu->addAction(IconFont::icon(QStringLiteral("delete"), AppColors::danger, 18), tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"))), &QAction::triggered, this,
                    [this, category] { _viewModel->send(OpenDeleteDialog{category}); });
    }
    menu->popup(globalPos);
}

}  // namespace quillet
