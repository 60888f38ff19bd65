/*
 * Renders the state of one ledger's payment method view model and turns the user's actions into
 * intents for it. Each stateChanged signal runs render(), which picks one of four stacked pages:
 * loading, error, empty or list. Adding, editing and deleting run as coroutines that wait for a
 * dialog and then send an intent; they do not touch the cards, which change when the view model
 * publishes a new state. Since this widget can be destroyed during such a wait, the coroutines
 * hold what they still need and check that the widget lives before going on.
 */
#include "features/payment_method/presentation/desktop/payment_method_scoped_content.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/presentation/desktop/payment_method_card_delegate.h"
#include "features/payment_method/presentation/desktop/payment_method_card_list.h"
#include "features/payment_method/presentation/desktop/payment_method_edit_sheet.h"
#include "features/payment_method/presentation/payment_method_list_model.h"
#include "features/payment_method/presentation/payment_method_view_model.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("PaymentMethodManagementScreen");

QString addText() {
    return tr3(QStringLiteral("지출수단 추가"), QStringLiteral("支出手段を追加"), QStringLiteral("Add payment method"));
}

// Adds only the stretch above the content. The caller adds its widgets and then a closing stretch;
// without that the content would sit at the bottom instead of the middle.
QWidget* centredColumn(QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    layout->addStretch(1);
    return view;
}

}  // namespace

// The view model and the formatter are read in the initialiser list, and the view model's provider
// is looked up by _key. Members are initialised in the order of their declaration, so _key must
// stay declared before _viewModel.
PaymentMethodScopedContent::PaymentMethodScopedContent(ProviderContainer& container, PaymentMethodScopeKey key,
                                                       QWidget* parent)
    : QWidget(parent), _container(container), _key(std::move(key)),
      _viewModel(container.read(paymentMethodViewModelProvider(_key))),
      _formatter(container.read(currencyFormatterProvider)) {
    setObjectName(QStringLiteral("payment_method_scoped_content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _body = new QWidget(this);
    _pages = new QStackedLayout(_body);
    _loadingView = centredColumn(_body);
    auto* spinnerRow = qobject_cast<QVBoxLayout*>(_loadingView->layout());
    spinnerRow->addWidget(new ProgressSpinner(32, _loadingView), 0, Qt::AlignCenter);
    spinnerRow->addStretch(1);
    _pages->addWidget(_loadingView);
    _errorView = buildErrorView();
    _pages->addWidget(_errorView);
    _emptyView = buildEmptyView();
    _pages->addWidget(_emptyView);
    _listView = buildListView();
    _pages->addWidget(_listView);
    layout->addWidget(_body, 1);

    // Left out of the layout so that it can float over the pages; placeAddButton() positions it by
    // hand.
    _addButton = new QPushButton(this);
    _addButton->setObjectName(QStringLiteral("payment_method_add_fab"));
    _addButton->setIcon(IconFont::icon(QStringLiteral("add"), Qt::white, 26));
    _addButton->setFixedSize(56, 56);
    _addButton->setToolTip(addText());
    _addButton->setCursor(Qt::PointingHandCursor);
    _addButton->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 0; background: %1; }")
                                  .arg(AppColors::primary.name()));
    connect(_addButton, &QPushButton::clicked, this,
            [this] { fireAndForget(openEditSheet(std::nullopt), kTag); });
    _snack = new SnackMessage(this);

    connect(_viewModel.get(), &PaymentMethodViewModel::stateChanged, this, &PaymentMethodScopedContent::render);
    // Comes last because render() uses the pages, the model, the list, the add button and the
    // snack message, which must all exist by then. It is called directly, as the view model may
    // already hold a state and would not signal it again for this widget.
    render();
}

PaymentMethodScopedContent::~PaymentMethodScopedContent() = default;

QWidget* PaymentMethodScopedContent::buildErrorView() {
    QWidget* view = centredColumn(_body);
    auto* layout = qobject_cast<QVBoxLayout*>(view->layout());
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), view);
    icon->setFont(IconFont::font(48));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    layout->addWidget(icon);
    // Starts empty; render() fills in the message each time it shows this page.
    _errorMessage = plainLabel(QString(), QStringLiteral("payment_method_error_message"), view);
    _errorMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(_errorMessage);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("payment_method_retry"));
    // Retry calls load() on the view model directly rather than sending an intent.
    connect(retry, &QPushButton::clicked, this, [this] { fireAndForget(_viewModel->load(), kTag); });
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return view;
}

// Has an add button of its own, because render() hides the floating one while the loaded list is
// empty.
QWidget* PaymentMethodScopedContent::buildEmptyView() {
    QWidget* view = centredColumn(_body);
    view->setObjectName(QStringLiteral("payment_method_empty_view"));
    auto* layout = qobject_cast<QVBoxLayout*>(view->layout());
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("credit_card")), view);
    icon->setFont(IconFont::font(56));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).textHint.name()));
    layout->addWidget(icon);
    QLabel* title = plainLabel(tr3(QStringLiteral("등록한 지출수단이 없어요"), QStringLiteral("登録した支出手段がありません"),
                                   QStringLiteral("No payment methods yet")),
                               QStringLiteral("payment_method_empty_title"), view, 17, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* body = plainLabel(
        tr3(QStringLiteral("카드·현금 같은 결제수단을 등록하면 지출 입력에 선택 항목이 생기고, 수단별로 얼마 썼는지 볼 수 있어요."),
            QStringLiteral("カードや現金などの支払い手段を登録すると、支出入力に選択項目が増え、手段ごとの支出額を確認できます。"),
            QStringLiteral("Add the cards or cash you pay with, and expense entry gets a payment method field plus "
                           "per-method spending totals.")),
        QStringLiteral("payment_method_empty_body"), view);
    body->setAlignment(Qt::AlignCenter);
    body->setMaximumWidth(420);
    // In a row of its own: a row asks the label's height for the width it
    // really gets, so every wrapped line shows (a column would ask it for
    // the column's whole width and cut the lines that do not fit).
    auto* bodyRow = new QHBoxLayout;
    bodyRow->addWidget(body);
    layout->addLayout(bodyRow);
    auto* add = new QPushButton(IconFont::icon(QStringLiteral("add"), Qt::white, 18), addText(), view);
    add->setObjectName(QStringLiteral("payment_method_empty_add"));
    connect(add, &QPushButton::clicked, this, [this] { fireAndForget(openEditSheet(std::nullopt), kTag); });
    layout->addWidget(add, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return view;
}

QWidget* PaymentMethodScopedContent::buildListView() {
    auto* view = new QWidget(_body);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    _hint = new QWidget(view);
    _hint->setObjectName(QStringLiteral("payment_method_reorder_hint"));
    auto* hintRow = new QHBoxLayout(_hint);
    hintRow->setContentsMargins(4, 0, 0, 0);
    auto* hintIcon = new QLabel(IconFont::glyph(QStringLiteral("drag_indicator")), _hint);
    hintIcon->setFont(IconFont::font(16));
    hintIcon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).textSecondary.name()));
    hintRow->addWidget(hintIcon);
    hintRow->addWidget(mutedLabel(PaymentMethodCardDelegate::handleHint(), QStringLiteral("payment_method_reorder_hint_text"),
                                  _hint),
                       1);
    layout->addWidget(_hint);
    _model = new PaymentMethodListModel(this);
    _list = new PaymentMethodCardList(_model, *_formatter, view);
    // The row is looked up when the callback runs, so it refers to the items as they are then. The
    // coroutine takes the method by value and keeps its copy even if a later state replaces the
    // model's items while the dialog is open.
    _list->onEdit = [this](int row) { fireAndForget(openEditSheet(_model->item(row).method), kTag); };
    _list->onDelete = [this](int row) { fireAndForget(confirmDelete(_model->item(row).method), kTag); };
    _list->onReorder = [this](int from, int to) { reorderItem(from, to); };
    layout->addWidget(_list, 1);
    return view;
}

// Maps the view model's state to a page. It can run any number of times, also for the same state,
// so what must happen once, such as announcing a failure, is guarded by _listShown and
// _lastShownError.
void PaymentMethodScopedContent::render() {
    const PaymentMethodUiState& state = _viewModel->state();
    if (const auto* error = std::get_if<PaymentMethodError>(&state)) {
        _errorMessage->setText(error->message);
        _pages->setCurrentWidget(_errorView);
        _addButton->show();
        _listShown = false;
    } else if (const auto* loaded = std::get_if<PaymentMethodLoaded>(&state)) {
        // A loaded view that follows another view starts with no failure shown.
        if (!_listShown) _lastShownError.reset();
        // True for an empty loaded list too: it tells a loaded state from loading and error, not
        // the list page from the empty page. After a pass through loading or error, the next
        // loaded state forgets the last failure, so the same text can be shown again.
        _listShown = true;
        _model->setItems(loaded->items);
        // A single card has nowhere to move, so the hint and the handles appear from two methods
        // on.
        const bool reorderable = loaded->items.size() > 1;
        _hint->setVisible(reorderable);
        _list->setHandlesShown(reorderable);
        _pages->setCurrentWidget(loaded->items.isEmpty() ? _emptyView : _listView);
        _addButton->setVisible(!loaded->items.isEmpty());
        maybeShowError(loaded->errorMessage);
    } else {
        _pages->setCurrentWidget(_loadingView);
        _addButton->show();
        _listShown = false;
    }
    placeAddButton();
}

// Later renders can carry a failure that was already shown, for instance when only the items
// changed. Comparing with the last text shown keeps the message from popping up again each time.
void PaymentMethodScopedContent::maybeShowError(const std::optional<QString>& message) {
    if (!message || message == _lastShownError) return;
    _lastShownError = message;
    _snack->showMessage(*message);
}

// Sends the complete new order of ids, not the move itself. With A, B, C, moving index 0 to 2
// gives B, C, A, as 2 counts in the list without A. The model is left alone here; it takes the new
// order from the next loaded state.
void PaymentMethodScopedContent::reorderItem(int oldIndex, int newIndex) {
    _viewModel->onIntent(ReorderPaymentMethods{paymentMethodIdsAfterMove(_model->items(), oldIndex, newIndex)});
}

// Takes the entity by value, because a coroutine outlives the call and a reference to the caller's
// object could dangle after the first wait. The same value decides at the end between creating and
// updating.
QCoro::Task<void> PaymentMethodScopedContent::openEditSheet(std::optional<PaymentMethodEntity> existing) {
    QPointer<PaymentMethodScopedContent> self(this);
    // Read anew at each opening, for the ledger this widget shows, since it decides whether the
    // sheet offers a spending target.
    const bool supportsAlerts = _container.read(paymentMethodStoreProvider(_key))->supportsAlerts();
    // The sheet gets the configuration by reference, so this shared pointer keeps it alive for the
    // whole wait.
    const std::shared_ptr<const CurrencyConfig> currency = _container.read(currencyConfigProvider);
    // A copy in the coroutine's frame, so the view model can be used after the wait without going
    // through the widget.
    const std::shared_ptr<PaymentMethodViewModel> viewModel = _viewModel;
    const std::optional<PaymentMethodEditResult> result =
        co_await PaymentMethodEditSheet::ask(this, existing, supportsAlerts, *currency);
    // No result means the sheet was cancelled or dismissed; a null self means the widget was
    // destroyed in the meantime. Neither sends an intent.
    if (!result || !self) co_return;
    if (!existing) {
        viewModel->onIntent(CreatePaymentMethod{result->name, result->type, result->aliases, result->alertAmount,
                                                result->alertStartDay});
        co_return;
    }
    PaymentMethodEntity::Changes changes;
    changes.name = result->name;
    changes.type = result->type;
    changes.aliases = result->aliases;
    changes.alertAmount = result->alertAmount;
    // States outright that the target was removed, next to the empty amount. An amount of 300
    // gives false and no amount gives true; the intent below carries the same condition as its
    // second argument.
    changes.clearAlertAmount = !result->alertAmount.has_value();
    changes.alertStartDay = result->alertStartDay;
    // The changes are applied to the entity as it was when the sheet opened, not to a fresh copy
    // from the model.
    viewModel->onIntent(UpdatePaymentMethod{existing->copyWith(changes), !result->alertAmount.has_value()});
}

// Waits twice, first for the count of expenses that use the method and then for the answer, and
// checks after each wait that the widget still exists.
QCoro::Task<void> PaymentMethodScopedContent::confirmDelete(PaymentMethodEntity method) {
    QPointer<PaymentMethodScopedContent> self(this);
    const std::shared_ptr<PaymentMethodViewModel> viewModel = _viewModel;
    const int count = co_await viewModel->countReferencingExpenses(method.id);
    // Needed before going on, because the dialog below takes this widget as its parent.
    if (!self) co_return;
    const QString n = QString::number(count);
    const QString title = tr3(QStringLiteral("‘") + method.name + QStringLiteral("’ 삭제"),
                              QStringLiteral("「") + method.name + QStringLiteral("」を削除"),
                              QStringLiteral("Delete “") + method.name + QStringLiteral("”"));
    // With a count of 0 only the removal from the picker is mentioned; with 3, say, the text adds
    // that those 3 expenses stay as they are.
    const QString message =
        count == 0 ? tr3(QStringLiteral("선택 목록에서 이 수단을 없앨게요."), QStringLiteral("選択リストからこの手段を削除します。"),
                         QStringLiteral("This method will be removed from the picker."))
                   : tr3(QStringLiteral("이 수단으로 기록한 지출 ") + n +
                             QStringLiteral("건은 그대로 남아요. 새 지출을 입력할 때 선택 목록에서만 사라집니다."),
                         QStringLiteral("この手段で記録した支出") + n +
                             QStringLiteral("件はそのまま残ります。新しい支出の入力時に選択リストから消えるだけです。"),
                         QStringLiteral("The ") + n +
                             QStringLiteral(" expenses recorded with this method stay as they are. It only disappears "
                                            "from the picker for new expenses."));
    const std::optional<bool> answer = co_await DeleteConfirmDialog::show(
        this, title, message, tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
        tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")));
    // The comparison covers both an explicit no and an empty answer, so only a clear yes deletes.
    if (answer != true || !self) co_return;
    viewModel->onIntent(DeletePaymentMethod{method.id});
}

// The add button is in no layout, so nothing else would move it along when the size changes.
void PaymentMethodScopedContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Works from the widget's current size: at 800 by 600 the button of 56 goes to x = 800 - 56 - 8 =
// 736 and y = 600 - 56 - 32 = 512.
void PaymentMethodScopedContent::placeAddButton() {
    // 32 from the page's right edge: the page keeps 24 at its sides.
    _addButton->move(width() - _addButton->width() - 8, height() - _addButton->height() - 32);
    // Keeps the button above its sibling widgets, as the body fills the whole area beneath it and
    // could otherwise cover it.
    _addButton->raise();
}

}  // namespace quillet
