/*
 * Assembles the receipt queue page and turns its clicks, keys and dropped files into calls on the
 * page controller. Items, selection and preview live in the controller; its changed signal leads
 * to render, which brings the widgets in line with it, so the actions don't update the queue's
 * widgets themselves. Longer actions are coroutines started through fireAndForget. They can resume
 * after the page has been destroyed, so each holds a QPointer to the page and tests it before
 * using members again. A bulk save runs through a check, a question and a modal progress card, and
 * _busy stops a second one from starting meanwhile.
 */
#include "features/batch/presentation/desktop/desktop_batch_queue_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/batch/presentation/batch_queue_bulk_save.h"
#include "features/batch/presentation/batch_queue_texts.h"
#include "features/batch/presentation/desktop/batch_queue_drop_area.h"
#include "features/batch/presentation/desktop/batch_queue_list_model.h"
#include "features/batch/presentation/desktop/batch_queue_preview_panel.h"
#include "features/batch/presentation/desktop/batch_queue_row_delegate.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/file_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

namespace text = batch_queue_text;
const QString kTag = QStringLiteral("BatchQueue");
// Used for the file dialog only; dropped paths go to the controller without passing this list.
const QStringList kImageExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp")};

// The colour is written into the style sheet once, when the button is made, and doesn't follow a
// later change of theme.
QPushButton* textButton(const QString& label, const QString& objectName, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 10px; font-weight: 600; }").arg(colour.name()));
    return button;
}

// Icon and label are white whatever the colour is, so the colour passed in has to be dark enough
// to read them on.
QPushButton* filledButton(const QString& icon, const QString& label, const QString& objectName, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(IconFont::icon(icon, Qt::white, 18), label, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "padding: 9px 18px; font-weight: 600; }")
                              .arg(colour.name()));
    return button;
}

// The dialog doesn't delete itself on closing. Pass it to runDialog, which releases it; otherwise
// it stays until its parent goes.
QDialog* cardDialog(QWidget* parent, const QString& objectName) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setModal(true);
    dialog->setMinimumWidth(320);
    return dialog;
}

// The saving card holds the page until the save ends: Escape does not close it.
class SavingDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Qt sends both Escape and closing the window through reject, so leaving it empty blocks both.
    // Only accept ends this dialog, and saveAll calls that when the save is over.
    void reject() override {}
};

// Opens a dialog and waits for its end; the result code, or Rejected when
// it went away otherwise. The dialog is kept until its finish has been
// heard (the signal would be lost with an object deleted on close), then
// released.
QCoro::Task<int> runDialog(QDialog* dialog) {
    // The page is the dialog's parent and may be destroyed during the wait, taking the dialog with
    // it. The guard is null then and nothing is released twice.
    QPointer<QDialog> guard(dialog);
    // Unlike exec, open returns at once and runs no event loop of its own. The dialog can't finish
    // before the wait below begins, as its clicks arrive through the main loop.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // The coroutine may be resumed from inside the dialog's own signal, so the dialog is deleted
    // only once control is back in the event loop.
    if (guard) guard->deleteLater();
    co_return result;
}

}  // namespace

// All widgets are built before the controller's signals are connected and open is called, because
// render uses nearly all of them. The route's arguments are not used.
DesktopBatchQueueScreen::DesktopBatchQueueScreen(ProviderContainer& container, const QVariantMap&, QWidget* parent,
                                                 BatchQueuePageController::Options options)
    : QWidget(parent), _container(container), _controller(new BatchQueuePageController(container, std::move(options), this)) {
    setObjectName(QStringLiteral("DesktopBatchQueueScreen"));
    setAttribute(Qt::WA_StyledBackground);
    const AppColors& colours = AppColors::of(this);
    // The page works without a currency: if none is set or reading it fails, the symbol keeps its
    // initial value. It is read only here, so a change made while the page is open doesn't reach
    // it.
    try {
        if (const auto currency = container.read(currencyConfigProvider)) _currencySymbol = currency->symbol();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("No currency: ") + QString::fromUtf8(error.what()));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(8);
    auto* header = new PageHeader(text::titleEmpty.current(), this);
    _title = header->title();
    _title->setObjectName(QStringLiteral("batch_queue_title"));
    if (auto* back = header->findChild<QPushButton*>(QStringLiteral("page_back"))) {
        // Back leads home, whatever lies beneath.
        QObject::disconnect(back, &QPushButton::clicked, nullptr, nullptr);
        // Has to come after the disconnect, which clears all receivers of the click and would
        // remove this one as well.
        connect(back, &QPushButton::clicked, this, &DesktopBatchQueueScreen::goHome);
    }
    _addButton = new QPushButton(IconFont::icon(QStringLiteral("add_photo_alternate"), AppColors::primary, 22), QString(), header);
    _addButton->setObjectName(QStringLiteral("batch_queue_add"));
    _addButton->setToolTip(text::selectFiles.current());
    _addButton->setFlat(true);
    _selectAllButton = textButton(text::selectAll.current(), QStringLiteral("batch_queue_select_all"), AppColors::primary, header);
    _deleteButton = textButton(text::deleteText.current(), QStringLiteral("batch_queue_delete"), AppColors::danger, header);
    header->addAction(_addButton);
    header->addAction(_selectAllButton);
    header->addAction(_deleteButton);
    layout->addWidget(header);

    auto* panes = new QHBoxLayout;
    panes->setSpacing(0);
    auto* queuePane = new QWidget(this);
    auto* queueLayout = new QVBoxLayout(queuePane);
    queueLayout->setContentsMargins(0, 0, 16, 0);
    queueLayout->setSpacing(8);

    // Built once here; render shows it while the controller is analyzing and hides it otherwise.
    _banner = new QWidget(queuePane);
    _banner->setObjectName(QStringLiteral("batch_queue_banner"));
    _banner->setAttribute(Qt::WA_StyledBackground);
    _banner->setStyleSheet(QStringLiteral("QWidget#batch_queue_banner { background: rgba(0, 180, 180, 30); border-radius: 8px; }"));
    auto* bannerLayout = new QHBoxLayout(_banner);
    bannerLayout->setContentsMargins(12, 8, 12, 8);
    bannerLayout->addStretch(1);
    bannerLayout->addWidget(new ProgressSpinner(16, _banner));
    QLabel* bannerText = plainLabel(text::analyzingBanner.current(), QStringLiteral("batch_queue_banner_text"), _banner, 13);
    bannerText->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppColors::primaryDark.name()));
    bannerLayout->addWidget(bannerText);
    bannerLayout->addStretch(1);
    queueLayout->addWidget(_banner);

    _queueStack = new QStackedWidget(queuePane);
    // This call also sets _emptyIcon, which render relies on. The stack becomes the parent of the
    // area when it is added.
    _emptyArea = buildEmptyState();
    _queueStack->addWidget(_emptyArea);
    _listArea = new BatchQueueDropArea(_queueStack);
    _listArea->setObjectName(QStringLiteral("batch_queue_list_area"));
    auto* listLayout = new QVBoxLayout(_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    _model = new BatchQueueListModel(this);
    _list = new QListView(_listArea);
    _list->setObjectName(QStringLiteral("batch_queue_list"));
    _list->setModel(_model);
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    // Selection is kept by the controller and shown by the tick boxes. The view's own selection
    // would be a second one that nobody keeps in step.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows have three heights, 36 or 48 for headers and 64 for items, so the view must not apply
    // the height of one row to all.
    _list->setUniformItemSizes(false);
    // Lets files dragged over the rows pass on to the drop area around the list.
    _list->setAcceptDrops(false);
    // These run from the delegate, on a click. They capture the page, which is fine because the
    // delegate belongs to the list and the list to the page.
    BatchQueueRowDelegate::Actions actions;
    actions.preview = [this](const QString& id) { _controller->preview(id); };
    actions.toggle = [this](const QString& id) { _controller->toggleSelection(id); };
    actions.edit = [this](const QString& id) { fireAndForget(editItem(id), kTag); };
    actions.remove = [this](const QString& id) { deleteOne(id); };
    actions.contextMenu = [this](const QString& id, const QPoint& at) { showContextMenu(id, at); };
    // A view doesn't take ownership of its delegate, so the list is passed as its parent to have
    // it deleted.
    _list->setItemDelegate(new BatchQueueRowDelegate(std::move(actions), _list));
    listLayout->addWidget(_list);
    _queueStack->addWidget(_listArea);
    queueLayout->addWidget(_queueStack, 1);

    auto* bottomBar = new QWidget(queuePane);
    bottomBar->setObjectName(QStringLiteral("batch_queue_bottom_bar"));
    bottomBar->setAttribute(Qt::WA_StyledBackground);
    bottomBar->setStyleSheet(QStringLiteral("QWidget#batch_queue_bottom_bar { border-top: 1px solid %1; }").arg(colours.divider.name()));
    bottomBar->setMinimumHeight(60);
    auto* bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setContentsMargins(0, 10, 0, 10);
    bottomLayout->addStretch(1);
    // The label stays empty here because it contains a count; render fills it in.
    _saveAllButton = filledButton(QStringLiteral("save"), QString(), QStringLiteral("batch_queue_save_all"), AppColors::primary, bottomBar);
    bottomLayout->addWidget(_saveAllButton);
    queueLayout->addWidget(bottomBar);

    _preview = new BatchQueuePreviewPanel(this);
    // Asks for the item in focus at the click, not the one the pane was drawn with, and does
    // nothing if there is none by then.
    _preview->onEnterManually = [this] {
        if (const auto item = _controller->previewItem()) fireAndForget(editItem(item->id), kTag);
    };
    // The stretch factors share the width 3 to 2, so 1000 would give the queue about 600 and the
    // preview about 400.
    panes->addWidget(queuePane, 3);
    panes->addWidget(_preview, 2);
    layout->addLayout(panes, 1);

    // Both areas get the same handlers, so files can be dropped whether or not the queue has
    // items; the stack shows one area at a time.
    for (BatchQueueDropArea* area : {_emptyArea, _listArea}) {
        area->onDragging = [this](bool dragging) { setDragging(dragging); };
        area->onDropped = [this](const QStringList& paths) { fireAndForget(_controller->addDroppedFiles(paths), kTag); };
    }
    connect(_addButton, &QPushButton::clicked, this, [this] { fireAndForget(addFromFilePicker(), kTag); });
    connect(_selectAllButton, &QPushButton::clicked, _controller, &BatchQueuePageController::selectAll);
    connect(_deleteButton, &QPushButton::clicked, this, [this] { fireAndForget(deleteSelected(), kTag); });
    connect(_saveAllButton, &QPushButton::clicked, this, [this] { fireAndForget(saveAll(), kTag); });
    auto* deleteKey = new QShortcut(QKeySequence::Delete, this);
    // Limits the key to the time when the focus is in this page or a widget inside it, so Delete
    // pressed elsewhere in the window removes nothing here.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (!_controller->selectedIds().isEmpty()) fireAndForget(deleteSelected(), kTag);
    });
    auto* selectAllKey = new QShortcut(QKeySequence::SelectAll, this);
    selectAllKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAllKey, &QShortcut::activated, _controller, &BatchQueuePageController::selectAll);

    connect(_controller, &BatchQueuePageController::changed, this, &DesktopBatchQueueScreen::render);
    connect(_controller, &BatchQueuePageController::message, this, &DesktopBatchQueueScreen::showMessage);
    // Called after the connections, so that changes it reports are drawn. The render that follows
    // gives the page its first state even if open reports none.
    _controller->open();
    render();
}

// The signals are cut first, so a change reported while the controller is torn down starts no
// render. Left to Qt's cleanup of children, the controller would go only after this class's own
// members had been destroyed.
DesktopBatchQueueScreen::~DesktopBatchQueueScreen() {
    // The controller goes first, while the page it reports to still stands.
    disconnect(_controller, nullptr, this, nullptr);
    // Deleting a child takes it off its parent's list, so the base class doesn't delete it again.
    delete _controller;
}

// Leaves out the frame's style and the icon's picture, since both change while files are dragged
// over the page. render sets them and finds the frame by its object name.
BatchQueueDropArea* DesktopBatchQueueScreen::buildEmptyState() {
    auto* area = new BatchQueueDropArea(this);
    area->setObjectName(QStringLiteral("batch_queue_empty"));
    auto* outer = new QVBoxLayout(area);
    outer->addStretch(1);
    auto* frame = new QWidget(area);
    frame->setObjectName(QStringLiteral("batch_queue_empty_frame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setMaximumWidth(440);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    _emptyIcon = new QLabel(frame);
    _emptyIcon->setObjectName(QStringLiteral("batch_queue_empty_icon"));
    layout->addWidget(_emptyIcon, 0, Qt::AlignHCenter);
    QLabel* title = plainLabel(text::emptyTitle.current(), QStringLiteral("batch_queue_empty_title"), frame, 18);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    layout->addWidget(title);
    QLabel* explanation = plainLabel(text::emptyExplanation.current(), QStringLiteral("batch_queue_empty_text"), frame, 13);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(explanation);
    QPushButton* pick = filledButton(QStringLiteral("folder_open"), text::selectFiles.current(), QStringLiteral("batch_queue_pick"),
                                     AppColors::primary, frame);
    // The same action as the add button in the header, which is hidden while the queue is empty.
    connect(pick, &QPushButton::clicked, this, [this] { fireAndForget(addFromFilePicker(), kTag); });
    layout->addWidget(pick, 0, Qt::AlignHCenter);
    outer->addWidget(frame, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return area;
}

// Repeated reports of the same state stop here. Otherwise each would run a full render, which
// rebuilds the list's rows and decodes the preview image again.
void DesktopBatchQueueScreen::setDragging(bool dragging) {
    if (_isDragging == dragging) return;
    _isDragging = dragging;
    render();
}

// Takes everything from the controller and _isDragging and builds on nothing from the previous
// call, so it can be run at any time once the widgets exist. The preview is rebuilt each time as
// well, even if only the selection changed.
void DesktopBatchQueueScreen::render() {
    const QList<BatchImageItem>& items = _controller->items();
    const bool empty = items.isEmpty();
    renderTopBar(int(items.size()));
    _banner->setVisible(_controller->isAnalyzing());
    _queueStack->setCurrentWidget(empty ? static_cast<QWidget*>(_emptyArea) : _listArea);

    const AppColors& colours = AppColors::of(this);
    const QColor accent = AppColors::primary;
    const QString tint = _isDragging ? QStringLiteral("rgba(0, 180, 180, 24)") : QStringLiteral("transparent");
    // The name must stay the same as in buildEmptyState, because the result of the search is used
    // without a test.
    _emptyArea->findChild<QWidget*>(QStringLiteral("batch_queue_empty_frame"))
        ->setStyleSheet(QStringLiteral("QWidget#batch_queue_empty_frame { background: %1; border: 2px dashed %2; border-radius: 16px; }")
                            .arg(tint, (_isDragging ? accent : colours.borderStrong).name()));
    _emptyIcon->setPixmap(IconFont::icon(_isDragging ? QStringLiteral("download") : QStringLiteral("add_photo_alternate"),
                                         _isDragging ? accent : colours.textHint, 56)
                              .pixmap(56, 56));
    _listArea->setStyleSheet(QStringLiteral("QFrame#batch_queue_list_area { background: %1; border-radius: 12px; }").arg(tint));

    _model->setContents(items, _controller->selectedIds(), _controller->previewItemId(), _currencySymbol);
    // One count both fills the label and decides whether the button is shown, so it never appears
    // with a zero. The bar around it stays and keeps its height, so the list doesn't jump when the
    // button comes and goes.
    const int saveable = _controller->selectedCompletedCount();
    _saveAllButton->setText(text::saveAllButton(saveable));
    _saveAllButton->setVisible(saveable > 0);
    // With an empty queue the pane is hidden and not rendered; it keeps its old content until the
    // next item arrives.
    _preview->setVisible(!empty);
    if (!empty) _preview->render(_controller->previewItem(), _currencySymbol);
}

// Of five items, none selected shows only select all, three selected shows both buttons, and five
// selected shows only delete. With no items all three buttons are hidden, as the empty state
// offers its own.
void DesktopBatchQueueScreen::renderTopBar(int itemCount) {
    _title->setText(itemCount > 0 ? text::title(itemCount) : text::titleEmpty.current());
    const int selected = int(_controller->selectedIds().size());
    _addButton->setVisible(itemCount > 0);
    _selectAllButton->setVisible(itemCount > 0 && selected < itemCount);
    _deleteButton->setVisible(itemCount > 0 && selected > 0);
}

// The message is placed on the window, not on the page, because saveAll may leave for home right
// after raising one.
void DesktopBatchQueueScreen::showMessage(const QString& message) { SnackMessage::of(window())->showMessage(message); }

void DesktopBatchQueueScreen::goHome() {
    if (Navigator* navigator = Navigator::of(this)) navigator->go(QStringLiteral("/"));
}

QCoro::Task<void> DesktopBatchQueueScreen::addFromFilePicker() {
    QPointer<DesktopBatchQueueScreen> self(this);
    // Tested before the file dialog opens, so that nobody picks files for a queue that has no room
    // for them.
    if (_controller->room() <= 0) {
        showMessage(text::limitReached.current());
        co_return;
    }
    std::optional<QString> failure;
    try {
        const QStringList paths = _container.read(fileDialogsProvider)->openFiles(this, text::selectFiles.current(), kImageExtensions);
        // The dialog may stay open for a long time and the page may be gone when it ends, so the
        // page is tested first. An empty list means nothing was chosen, which needs no message.
        if (!self || paths.isEmpty()) co_return;
        co_await _controller->addPickedFiles(paths);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The failure text is carried out of the handler so that the page can be tested once more, as
    // it may have gone while the files were being added.
    if (failure && self) showMessage(text::gallerySelectionFailed.current() + *failure);
}

// The id is taken by value: a reference could point to a string that is gone once the coroutine
// has been suspended.
QCoro::Task<void> DesktopBatchQueueScreen::editItem(QString id) {
    QPointer<DesktopBatchQueueScreen> self(this);
    // Copies the item, because the queue can change while the form is open and a reference into it
    // would not hold until the result comes back.
    const std::optional<BatchImageItem> opened = [&]() -> std::optional<BatchImageItem> {
        for (const BatchImageItem& item : _controller->items())
            if (item.id == id) return item;
        return std::nullopt;
    }();
    Navigator* navigator = Navigator::of(this);
    // The item may have been removed, or its status changed, between the click and this call; both
    // end here without a message.
    if (!opened || opened->status != BatchImageStatus::completed || !navigator) co_return;
    const QVariantMap extra = BatchQueuePageController::entryExtra(*opened);
    // Suspends until the entry form is left, which is why the page is tested on the next line
    // before the controller is used.
    const QVariant result = co_await navigator->pushForResult(QStringLiteral("/expense/add"), extra);
    if (!self) co_return;
    // Passes on the result, whatever it is, along with the item as it was when the form opened;
    // what to make of them is left to the controller.
    _controller->applyQueueEdit(*opened, result);
}

// Deletes without asking, unlike deleteSelected. An id that is no longer in the queue is ignored.
void DesktopBatchQueueScreen::deleteOne(const QString& id) {
    for (const BatchImageItem& item : _controller->items()) {
        if (item.id != id) continue;
        _controller->deleteItem(item);
        // Ends the loop at once, since deleting changes the very list it runs over.
        return;
    }
}

void DesktopBatchQueueScreen::showContextMenu(const QString& id, const QPoint& globalPosition) {
    bool editable = false;
    // If the item is no longer listed, this stays false and the menu offers only deletion.
    for (const BatchImageItem& item : _controller->items())
        if (item.id == id) editable = item.status == BatchImageStatus::completed;
    // Keeps one menu at a time. The last one is deleted when the next is opened rather than on
    // closing, so its triggered signal can still be delivered.
    delete _menu;
    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("batch_queue_context_menu"));
    if (editable) {
        QAction* edit = _menu->addAction(IconFont::icon(QStringLiteral("edit"), AppColors::of(this).textPrimary, 18), text::editText.current());
        edit->setData(QStringLiteral("edit"));
    }
    QAction* remove = _menu->addAction(IconFont::icon(QStringLiteral("delete_outline"), AppColors::danger, 18), text::deleteText.current());
    remove->setData(QStringLiteral("delete"));
    // Entries are told apart by their data and not by their text, which depends on the language.
    // The id is copied because the reference is only good for this call.
    connect(_menu, &QMenu::triggered, this, [this, id](QAction* action) {
        const QString value = action->data().toString();
        if (value == QStringLiteral("edit")) fireAndForget(editItem(id), kTag);
        if (value == QStringLiteral("delete")) deleteOne(id);
    });
    // popup returns at once where exec would wait, so the delegate's mouse event that led here can
    // finish first.
    _menu->popup(globalPosition);
}

QCoro::Task<void> DesktopBatchQueueScreen::deleteSelected() {
    QPointer<DesktopBatchQueueScreen> self(this);
    // The count is only for the question. What is deleted is the controller's selection at the
    // moment of the answer.
    const int count = int(_controller->selectedIds().size());
    if (count == 0) co_return;
    const std::optional<bool> confirmed = co_await DeleteConfirmDialog::show(
        this, text::deleteSelectedTitle.current(), text::deleteSelectedQuestion(count), text::cancel.current(), text::deleteText.current());
    // The answer is optional, and comparing it with true treats a dialog that ended without one
    // like a refusal.
    if (!self || confirmed != true) co_return;
    _controller->deleteSelected();
}

QCoro::Task<void> DesktopBatchQueueScreen::saveAll() {
    QPointer<DesktopBatchQueueScreen> self(this);
    // The flag is set only after the confirmation; until then the modal dialogs keep the page from
    // starting another save.
    if (_busy) co_return;
    // The check is kept by value and its item list is what gets saved at the end, so the number in
    // the question and the items saved belong together even if the queue changes in between.
    const BatchQueueSaveCheck check = _controller->checkBulkSave();
    // A single blocker stops the whole save; the items that are ready are not saved on their own.
    if (check.hasBlockers()) {
        QDialog* dialog = cardDialog(this, QStringLiteral("batch_queue_blocked"));
        dialog->setWindowTitle(text::cannotSaveTitle.current());
        auto* layout = new QVBoxLayout(dialog);
        QLabel* title = plainLabel(text::cannotSaveTitle.current(), QStringLiteral("batch_queue_blocked_title"), dialog, 17);
        title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        layout->addWidget(title);
        layout->addWidget(plainLabel(text::cannotSaveRequest.current(), QStringLiteral("batch_queue_blocked_request"), dialog, 13));
        // Each reason is paired with its count, and those at zero are skipped: 2 still analyzing,
        // 0 failed and 1 without an amount give two lines.
        const std::pair<int, QString> lines[] = {{check.stillAnalyzing, text::blockedAnalyzing(check.stillAnalyzing)},
                                                 {check.failed, text::blockedFailed(check.failed)},
                                                 {check.withoutAmount, text::blockedWithoutAmount(check.withoutAmount)}};
        for (const auto& [count, line] : lines) {
            if (count <= 0) continue;
            QLabel* label = plainLabel(line, QStringLiteral("batch_queue_blocked_line"), dialog, 13);
            label->setStyleSheet(QStringLiteral("QLabel { color: #B91C1C; }"));
            layout->addWidget(label);
        }
        QPushButton* ok = filledButton(QStringLiteral("check"), text::confirm.current(), QStringLiteral("batch_queue_blocked_ok"),
                                       AppColors::primary, dialog);
        connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignRight);
        // The result doesn't matter, as the dialog only informs. No member is used afterwards, so
        // the page needs no test here.
        co_await runDialog(dialog);
        co_return;
    }
    // Nothing stands in the way, but there is nothing to save either, so a message takes the place
    // of the question.
    if (check.itemsToSave.isEmpty()) {
        showMessage(text::noItemsToSave.current());
        co_return;
    }

    QDialog* confirm = cardDialog(this, QStringLiteral("batch_queue_confirm"));
    confirm->setWindowTitle(text::saveConfirmTitle(int(check.itemsToSave.size())));
    auto* confirmLayout = new QVBoxLayout(confirm);
    QLabel* confirmTitle = plainLabel(text::saveConfirmTitle(int(check.itemsToSave.size())), QStringLiteral("batch_queue_confirm_title"), confirm, 17);
    confirmTitle->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    confirmLayout->addWidget(confirmTitle);
    confirmLayout->addWidget(plainLabel(text::saveHint.current(), QStringLiteral("batch_queue_confirm_hint"), confirm, 13));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(text::cancel.current(), QStringLiteral("batch_queue_confirm_cancel"), AppColors::of(this).textSecondary, confirm);
    QPushButton* save = filledButton(QStringLiteral("save"), text::save.current(), QStringLiteral("batch_queue_confirm_save"), AppColors::primary, confirm);
    connect(cancel, &QPushButton::clicked, confirm, &QDialog::reject);
    connect(save, &QPushButton::clicked, confirm, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    confirmLayout->addLayout(buttons);
    const int answer = co_await runDialog(confirm);
    // Cancel, Escape and a dialog that vanished all come back as something other than Accepted.
    // The page is tested first because it may have been destroyed along with the dialog.
    if (!self || answer != QDialog::Accepted) co_return;

    // Set before the wait for the save begins, so a second start during it returns at the top.
    _busy = true;
    auto* progress = new SavingDialog(this);
    progress->setObjectName(QStringLiteral("batch_queue_saving"));
    progress->setModal(true);
    // Takes away the close button, which would do nothing because the dialog ignores reject.
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* progressLayout = new QHBoxLayout(progress);
    progressLayout->addWidget(new ProgressSpinner(24, progress));
    progressLayout->addWidget(plainLabel(text::saving.current(), QStringLiteral("batch_queue_saving_text"), progress, 14), 1);
    QPointer<QDialog> progressGuard(progress);
    progress->open();
    // Other events are still handled during this wait, so the spinner can turn, and the page can
    // also be destroyed.
    const BatchQueueSaveOutcome outcome = co_await _controller->executeBulkSave(check.itemsToSave);
    // If the page is gone, _busy went with it as a member and the progress dialog as a child, so
    // there is nothing left to tidy up.
    if (!self) co_return;
    _busy = false;
    if (progressGuard) {
        // Must be accept, as reject has no effect on this dialog.
        progressGuard->accept();
        progressGuard->deleteLater();
    }
    if (outcome.failure) {
        showMessage(text::saveFailed.current() + *outcome.failure);
    } else {
        showMessage(text::savedCount(int(outcome.processedIds.size())));
        // The page leaves only when the queue is empty after the save; with items left over it
        // stays open.
        if (_controller->items().isEmpty()) {
            // Emitted before going home, because leaving may destroy the page. The return right
            // after keeps anything further from touching it and the signal from being sent twice.
            emit saveFinished();
            goHome();
            co_return;
        }
    }
    // Reached after a failed save and after one that left items in the queue. A save that was
    // blocked, had nothing to save or was cancelled ends without this signal.
    emit saveFinished();
}

}  // namespace quillet
