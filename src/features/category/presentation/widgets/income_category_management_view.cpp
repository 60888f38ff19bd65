/*
 * Shows a ledger's income categories as a list, a spinner or a message, and runs the add, rename
 * and delete flows on them. The view redraws whenever the list provider changes and never edits
 * its rows itself: a flow writes to the store, then invalidates and notifies, and the reloaded
 * list comes back through the listener. The flows are coroutines that wait for dialogs and
 * storage, so they keep copies of what they need and hold widgets that may vanish through
 * QPointer. Adding and renaming are free functions, so the page's add button can start them
 * without this view.
 */
#include "features/category/presentation/widgets/income_category_management_view.h"

#include "base/fire_and_forget.h"
#include "core/shell/shell_providers.h"
#include "features/category/presentation/income_category_messages.h"
#include "features/income/data/income_category_providers.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_rows_model.h"
#include "widgets/category_tile_list.h"
#include "widgets/income_category_name_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("IncomeCategoryManagementView");

// The area may have been destroyed while a flow was waiting; its QPointer then gives null and the
// message is dropped.
void showSnack(QWidget* area, const QString& message, bool isError = false) {
    if (!area) return;
    SnackMessage::of(area)->showMessage(message, 3000, isError ? AppColors::danger : AppColors::success);
}

// Tells "not known" from "empty": while the list loads or after an error there is no value, even
// if an older one is still held, and the duplicate check is skipped.
std::optional<QList<IncomeCategory>> shownList(ProviderContainer& container, const LedgerRef& ledger) {
    const AsyncValue<QList<IncomeCategory>> list = container.read(incomeCategoryManagementListProvider(ledger));
    if (list.isLoading || list.hasError() || !list.hasValue()) return std::nullopt;
    return *list;
}

QString okText() { return tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")); }

// Every list of the ledger's income categories reloads, the group's backend
// read included.
void incomeCategoriesChanged(ProviderContainer& container, const LedgerRef& ledger) {
    // Only a shared ledger has a group id, so a personal one just sends the general notice.
    if (ledger.sharedGroupId) container.invalidate(sharedIncomeCategoriesRemoteProvider(*ledger.sharedGroupId));
    notifyExpenseDataChanged(container);
}

}  // namespace

IncomeCategoryManagementView::IncomeCategoryManagementView(ProviderContainer& container, LedgerRef ledger,
                                                           QWidget* parent)
    : QWidget(parent), _container(container), _ledger(std::move(ledger)) {
    setObjectName(kTag);
    _pages = new QStackedLayout(this);
    _loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new ProgressSpinner(32, _loading), 0, Qt::AlignCenter);
    _pages->addWidget(_loading);
    auto* messagePage = new QWidget(this);
    auto* messageLayout = new QVBoxLayout(messagePage);
    messageLayout->setContentsMargins(32, 32, 32, 32);
    _message = plainLabel(QString(), QStringLiteral("income_category_message"), messagePage);
    _message->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(_message);
    // This page has no member of its own and render reaches it as index 1, so it has to stay the
    // second page added.
    _pages->addWidget(messagePage);
    _model = new CategoryRowsModel(this);
    _list = new CategoryTileList(_model, this);
    _list->setObjectName(QStringLiteral("income_category_list"));
    // The spacer at the end has a row but no category; the bound check makes a tap on it do
    // nothing.
    _list->onTap = [this](int row) {
        if (row < _categories.size())
            fireAndForget(showIncomeCategoryEditDialog(this, _container, _categories[row], _ledger), kTag);
    };
    _list->onMore = [this](int row, const QPoint& globalPos) { showActions(row, globalPos); };
    _pages->addWidget(_list);

    // The listener ignores the value it is given, as render reads the provider again. It is not
    // asked to fire at once, so the first drawing is the explicit call below.
    _container.listen(incomeCategoryManagementListProvider(_ledger), this,
                      [this](const AsyncValue<QList<IncomeCategory>>&) { render(); });
    render();
}

// Gives the same view of the list that the duplicate checks use, so it is empty during a reload
// even while rows are on screen.
std::optional<QList<IncomeCategory>> IncomeCategoryManagementView::shown() const {
    return shownList(_container, _ledger);
}

void IncomeCategoryManagementView::render() {
    const AsyncValue<QList<IncomeCategory>> list = _container.read(incomeCategoryManagementListProvider(_ledger));
    const bool shared = _ledger.isShared();
    const AppColors& colours = AppColors::of(this);
    // An error counts only once loading is over. During a retry the code falls through to the old
    // rows if there are any, or else to the spinner.
    if (list.hasError() && !list.isLoading) {
        // Clears the grey style that the empty-list text may have left on the shared label.
        _message->setStyleSheet(QString());
        _message->setText(shared ? tr3(QStringLiteral("가계부 카테고리를 불러오지 못했어요."),
                                       QStringLiteral("家計簿カテゴリーを読み込めませんでした。"),
                                       QStringLiteral("Could not load ledger categories."))
                                 : tr3(QStringLiteral("카테고리를 불러오는데 실패했습니다: "),
                                       QStringLiteral("カテゴリーの読み込みに失敗しました: "),
                                       QStringLiteral("Failed to load categories: ")) +
                                       describeException(list.error));
        _pages->setCurrentIndex(1);
        return;
    }
    if (!list.hasValue()) {
        _pages->setCurrentWidget(_loading);
        return;
    }
    // Kept in the same order as the rows built below, so a row number is also an index here.
    _categories = *list;
    // In a shared ledger the text explains who gets the default categories created; in a personal
    // one it points to the add button.
    if (_categories.isEmpty()) {
        _message->setStyleSheet(QStringLiteral("color: %1; line-height: 150%;").arg(colours.textSecondary.name()));
        _message->setText(
            shared ? tr3(QStringLiteral("아직 수입 카테고리가 없어요.\n소유자 또는 관리자가 이 화면에 들어오면 기본 카테고리가 만들어져요."),
                         QStringLiteral("まだ収入カテゴリがありません。\nオーナーまたは管理者がこの画面を開くと基本カテゴリが作成されます。"),
                         QStringLiteral("No income categories yet.\nDefault categories are created when the owner or an "
                                        "admin opens this screen."))
                   : tr3(QStringLiteral("사용자 정의 카테고리가 없습니다.\n+ 버튼을 눌러 추가해보세요!"),
                         QStringLiteral("カスタムカテゴリーがありません。\n＋ボタンを押して追加してみましょう！"),
                         QStringLiteral("No custom categories.\nTap + to add one!")));
        _pages->setCurrentIndex(1);
        return;
    }
    QList<CategoryRowsModel::Entry> entries;
    for (const IncomeCategory& category : _categories) {
        CategoryRowsModel::Entry entry;
        entry.id = category.id;
        entry.text = category.name;
        entry.icon = QStringLiteral("payments");
        entries.append(entry);
    }
    // Room below the last row for the add button.
    entries.append(CategoryRowsModel::Entry{CategoryRowsModel::Kind::space, {}, {}, {}, false, 80});
    _model->setEntries(entries);
    _pages->setCurrentWidget(_list);
}

void IncomeCategoryManagementView::showActions(int row, const QPoint& globalPos) {
    // Stops the spacer row, whose index equals the number of categories.
    if (row >= _categories.size()) return;
    // Copied because the menu outlives this call and a reload may replace `_categories` before an
    // action is chosen.
    const IncomeCategory category = _categories[row];
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("income_category_actions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppColors& colours = AppColors::of(this);
    connect(menu->addAction(IconFont::icon(QStringLiteral("edit"), colours.textPrimary, 18), tr3(QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit"))), &QAction::triggered, this,
                    [this, category] { fireAndForget(showIncomeCategoryEditDialog(this, _container, category, _ledger), kTag); });
    connect(menu->addAction(IconFont::icon(QStringLiteral("delete"), AppColors::danger, 18), tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"))), &QAction::triggered, this,
                    [this, category] { fireAndForget(confirmDelete(category), kTag); });
    menu->popup(globalPos);
}

// Deletes a category after checking that it is not the last one and asking the user, with the
// number of incomes that use it in the question. The category is taken by value, since the
// coroutine outlives the menu action that starts it.
QCoro::Task<void> IncomeCategoryManagementView::confirmDelete(IncomeCategory category) {
    // The view can be destroyed during any wait, so `self` is tested before `this` is used again.
    // The window is tracked separately because it can outlive the view and still show the result.
    QPointer<IncomeCategoryManagementView> self(this);
    QPointer<QWidget> area(window());
    // Local copies let the steps after the last dialog finish without touching a member. The
    // container is only a reference and has to outlive the flow.
    ProviderContainer& container = _container;
    const LedgerRef ledger = _ledger;
    const std::shared_ptr<IncomeCategoryStore> store = container.read(incomeCategoryStoreProvider(ledger));
    // Asks the store instead of using the rows on screen, which may be out of date by now.
    const Result<QList<IncomeCategory>> all = co_await store->getAll();
    if (!self) co_return;
    // A failed read counts as zero and stops the deletion too. With one category left it is
    // refused; with two it goes on.
    if ((all.isFailure() ? 0 : all.value().size()) <= 1) {
        showSnack(area, tr3(QStringLiteral("수입 카테고리는 최소 1개 필요합니다"), QStringLiteral("収入カテゴリーは最低1つ必要です"),
                            QStringLiteral("At least one income category is required")),
                  true);
        co_return;
    }
    const Result<int> count = co_await store->countIncomesUsing(category.id);
    if (!self) co_return;
    // Without the count the question cannot be put truthfully, so the flow ends before anything is
    // removed.
    if (count.isFailure()) {
        showSnack(area, count.message(), true);
        co_return;
    }
    const QString n = QString::number(count.value());
    // The number stands inside the sentence in Korean and Japanese but opens it in English, so
    // each language is put together separately.
    const QString text = tr3(QStringLiteral("이 카테고리를 사용하는 수입이 ") + n + QStringLiteral("건 있습니다.\n삭제해도 기존 수입 기록은 유지됩니다."),
                             QStringLiteral("このカテゴリーを使う収入が") + n + QStringLiteral("件あります。\n削除しても既存の収入記録は保持されます。"),
                             n + QStringLiteral(" income records use this category.\nDeleting it will keep existing records."));
    const std::optional<bool> answer = co_await DeleteConfirmDialog::show(
        this, tr3(QStringLiteral("카테고리 삭제"), QStringLiteral("カテゴリー削除"), QStringLiteral("Delete Category")),
        category.name + QStringLiteral("\n\n") + text,
        tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
        tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")));
    // Both a "no" and a dialog closed without an answer end here; only an explicit true deletes.
    if (answer != true) co_return;
    const Result<void> removed = co_await store->remove(category.id);
    if (removed.isFailure()) {
        showSnack(area,
                  localizeIncomeCategoryFailure(removed.message(),
                                                tr3(QStringLiteral("카테고리 삭제에 실패했습니다"),
                                                    QStringLiteral("カテゴリーの削除に失敗しました"),
                                                    QStringLiteral("Failed to delete category"))),
                  true);
        co_return;
    }
    // Reached only after a successful removal. The row disappears when the reload arrives, not
    // here.
    incomeCategoriesChanged(container, ledger);
    showSnack(area, tr3(QStringLiteral("카테고리가 삭제되었습니다"), QStringLiteral("カテゴリーが削除されました"),
                        QStringLiteral("Category deleted")));
}

// Asks for a name, checks it against the known list, then stores it. The host is used only up to
// the dialog; afterwards the flow works with the tracked window and its own copy of the ledger.
QCoro::Task<void> showIncomeCategoryAddDialog(QWidget* host, ProviderContainer& container, LedgerRef ledger) {
    QPointer<QWidget> area(host->window());
    const std::optional<QString> name = co_await IncomeCategoryNameDialog::ask(
        host, tr3(QStringLiteral("카테고리 추가"), QStringLiteral("カテゴリー追加"), QStringLiteral("Add Category")), QString(),
        okText());
    // Cancelling gives no name and an empty one is treated alike: nothing is stored and nothing is
    // said.
    if (!name || name->isEmpty()) co_return;
    // The list is read after the dialog closes, so the check sees changes made while it was open.
    // If the list is not known then, the store's refusal is turned into the same text below.
    if (const std::optional<QString> duplicate = validateIncomeCategoryName(shownList(container, ledger), *name)) {
        showSnack(area, *duplicate, true);
        co_return;
    }
    const std::shared_ptr<IncomeCategoryStore> store = container.read(incomeCategoryStoreProvider(ledger));
    const Result<void> added = co_await store->add(*name);
    if (added.isFailure()) {
        showSnack(area,
                  localizeIncomeCategoryFailure(added.message(),
                                                tr3(QStringLiteral("카테고리 추가에 실패했습니다"),
                                                    QStringLiteral("カテゴリーの追加に失敗しました"),
                                                    QStringLiteral("Failed to add category"))),
                  true);
        co_return;
    }
    // Both calls follow a successful write only; a failure leaves the lists as they are and shows
    // a message in the error colour.
    incomeCategoriesChanged(container, ledger);
    showSnack(area, tr3(QStringLiteral("카테고리가 추가되었습니다"), QStringLiteral("カテゴリーが追加されました"),
                        QStringLiteral("Category added")));
}

// Works like adding, but starts from the current name. The category is a copy, so a reload during
// the dialog cannot change which one gets renamed.
QCoro::Task<void> showIncomeCategoryEditDialog(QWidget* host, ProviderContainer& container, IncomeCategory category,
                                               LedgerRef ledger) {
    QPointer<QWidget> area(host->window());
    const std::optional<QString> name = co_await IncomeCategoryNameDialog::ask(
        host, tr3(QStringLiteral("카테고리 수정"), QStringLiteral("カテゴリー編集"), QStringLiteral("Edit Category")),
        category.name, okText());
    // An unchanged name ends quietly, without a write or a message.
    if (!name || name->isEmpty() || *name == category.name) co_return;
    if (const std::optional<QString> duplicate =
            validateIncomeCategoryName(shownList(container, ledger), *name, category.id)) {
        showSnack(area, *duplicate, true);
        co_return;
    }
    const std::shared_ptr<IncomeCategoryStore> store = container.read(incomeCategoryStoreProvider(ledger));
    const Result<void> renamed = co_await store->rename(category, *name);
    if (renamed.isFailure()) {
        showSnack(area,
                  localizeIncomeCategoryFailure(renamed.message(),
                                                tr3(QStringLiteral("카테고리 수정에 실패했습니다"),
                                                    QStringLiteral("カテゴリーの修正に失敗しました"),
                                                    QStringLiteral("Failed to update category"))),
                  true);
        co_return;
    }
    incomeCategoriesChanged(container, ledger);
    showSnack(area, tr3(QStringLiteral("카테고리가 수정되었습니다"), QStringLiteral("カテゴリーが修正されました"),
                        QStringLiteral("Category updated")));
}

}  // namespace quillet
