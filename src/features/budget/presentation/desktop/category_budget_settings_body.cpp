/*
 * Turns the view model's state into a list of editable tiles and sends the user's edits back as
 * intents. The constructor builds the widgets and binds the view model last; from then on render
 * picks the loading, error or content page, and renderLoaded matches the tiles in _tiles to the
 * loaded categories by id. Tiles report through callbacks that use _viewModel, so they must be
 * detached before the body lets go of them. An application-wide event filter ends editing on
 * outside clicks, and opening category management first takes the focus away so that a typed
 * amount is reported.
 */
#include "features/budget/presentation/desktop/category_budget_settings_body.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "core/router/desktop_router.h"
#include "features/budget/presentation/category_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/budget_body_bindings.h"
#include "features/budget/presentation/desktop/budget_body_pages.h"
#include "features/budget/presentation/desktop/category_budget_tile.h"
#include "features/category/presentation/category_management_messages.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("CategoryBudgetSettings");

QString addOrManageText() {
    return tr3(QStringLiteral("카테고리 추가·관리하기"), QStringLiteral("カテゴリーを追加・管理"),
               QStringLiteral("Add or Manage Categories"));
}

}  // namespace

CategoryBudgetSettingsBody::CategoryBudgetSettingsBody(ProviderContainer& container, LedgerRef ledger, QWidget* parent)
    : QWidget(parent), _container(container), _ledger(std::move(ledger)) {
    setObjectName(QStringLiteral("category_budget_settings_body"));
    const bool shared = _ledger.isShared();
    _content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    QColor bannerFill = AppColors::of(this).surfaceMuted;
    bannerFill.setAlphaF(0.5);
    _banner = plainLabel(shared ? tr3(QStringLiteral("가계부 카테고리 예산은 개인 카테고리 예산과 별도로 저장돼요."),
                                      QStringLiteral("家計簿カテゴリー予算は個人カテゴリー予算とは別に保存されます。"),
                                      QStringLiteral("Ledger category budgets are stored separately from personal category budgets."))
                                : tr3(QStringLiteral("각 카테고리별로 예산을 설정하세요.\n예산을 설정하면 카테고리별 지출 현황을 확인할 수 있어요."),
                                      QStringLiteral("各カテゴリーごとに予算を設定してください。\n予算を設定するとカテゴリーごとの支出状況を確認できます。"),
                                      QStringLiteral("Set a budget for each category.\nYou can track spending by category once budgets are set.")),
                         QStringLiteral("category_budget_banner"), _content, 13);
    _banner->setStyleSheet(QStringLiteral("background: %1; padding: 14px 16px;").arg(cssColour(bannerFill)));
    contentLayout->addWidget(_banner);

    _empty = new QWidget(_content);
    _empty->setObjectName(QStringLiteral("category_budget_empty"));
    auto* emptyLayout = new QVBoxLayout(_empty);
    // With 1 part of stretch above and 2 below, the message sits a third of the way down the free
    // height: 300 spare pixels become 100 above and 200 below.
    emptyLayout->addStretch(1);
    const QString outline = AppColors::of(this).textHint.name();
    auto* emptyIcon = new QLabel(IconFont::glyph(QStringLiteral("add_circle_outline")), _empty);
    emptyIcon->setFont(IconFont::font(40));
    emptyIcon->setStyleSheet(QStringLiteral("color: %1;").arg(outline));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    QLabel* emptyTitle = plainLabel(shared ? tr3(QStringLiteral("가계부 카테고리가 없어요"), QStringLiteral("家計簿カテゴリーがありません"),
                                                 QStringLiteral("No ledger categories yet"))
                                           : tr3(QStringLiteral("카테고리가 없습니다"), QStringLiteral("カテゴリーがありません"),
                                                 QStringLiteral("No categories")),
                                    QStringLiteral("category_budget_empty_title"), _empty, 16, QFont::DemiBold);
    QLabel* emptySubtitle =
        plainLabel(shared ? tr3(QStringLiteral("가계부 지출에 사용할 카테고리를 먼저 추가해 주세요."),
                                QStringLiteral("家計簿支出に使うカテゴリーを先に追加してください。"),
                                QStringLiteral("Add categories for ledger expenses first."))
                          : tr3(QStringLiteral("카테고리 관리에서 새 카테고리를 추가하세요"),
                                QStringLiteral("カテゴリー管理で新しいカテゴリーを追加してください"),
                                QStringLiteral("Add new categories in Category Management")),
                   QStringLiteral("category_budget_empty_subtitle"), _empty, 13);
    for (QLabel* label : {emptyTitle, emptySubtitle}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(outline));
        emptyLayout->addWidget(label);
    }
    auto* emptyAction = new QPushButton(IconFont::icon(QStringLiteral("add"), AppColors::primary, 18), addOrManageText(), _empty);
    emptyAction->setObjectName(QStringLiteral("category_budget_empty_manage"));
    emptyAction->setFlat(true);
    connect(emptyAction, &QPushButton::clicked, this, [this] { fireAndForget(openCategoryManagement(), kTag); });
    emptyLayout->addWidget(emptyAction, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(2);
    // Shares its place with the scroll area added further down; renderLoaded shows exactly one of
    // the two.
    contentLayout->addWidget(_empty, 1);

    auto* scroll = new QScrollArea(_content);
    scroll->setObjectName(QStringLiteral("category_budget_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    auto* management = new QPushButton(IconFont::icon(QStringLiteral("add"), AppColors::primary, 20), addOrManageText(), _list);
    management->setObjectName(QStringLiteral("category_management_row"));
    management->setAccessibleName(addOrManageText());
    management->setAccessibleDescription(tr3(QStringLiteral("카테고리 관리에서 추가·수정·삭제할 수 있어요"),
                                             QStringLiteral("カテゴリーの追加・編集・削除ができます"),
                                             QStringLiteral("Add, edit, or delete categories there")));
    management->setFlat(true);
    management->setMinimumHeight(52);
    management->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; text-align: left; padding-left: 16px; }").arg(AppColors::primary.name()));
    connect(management, &QPushButton::clicked, this, [this] { fireAndForget(openCategoryManagement(), kTag); });
    _managementRow = management;
    // Tiles are later inserted at index 0 and up, which pushes this row and the stretch down. With
    // two categories the layout holds tile, tile, management row, stretch; the stretch keeps short
    // lists at the top.
    _rows->addWidget(_managementRow);
    _rows->addStretch(1);
    scroll->setWidget(_list);
    scroll->setProperty("role", QStringLiteral("list"));
    contentLayout->addWidget(scroll, 1);
    _pages = new BudgetBodyPages(
        _content, {QStringLiteral("category_budget"), true, [this] { _viewModel->onIntent(LoadCategoryBudgets{}); }}, this);
    auto* bodyLayout = new QVBoxLayout(this);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(_pages);

    // A click anywhere outside an amount field ends its editing.
    qApp->installEventFilter(this);

    // Registered before the view model is bound, hence the null check inside the callback.
    reloadWhenExpenseDataRises(_container, this, [this] {
        if (_viewModel) _viewModel->onIntent(LoadCategoryBudgets{});
    });
    // Has to come after the widgets are built, because render uses _pages, _empty, _list and _rows
    // without checking them.
    bindViewModel(_container, categoryBudgetSettingsViewModelProvider(_ledger), this, _viewModel,
                  &CategoryBudgetSettingsBody::render);
}

CategoryBudgetSettingsBody::~CategoryBudgetSettingsBody() {
    // Children are deleted after this body's members: a row still being typed
    // in reports now, while the view model is held, then reports no more.
    for (CategoryBudgetTile* tile : std::as_const(_tiles)) {
        tile->flush();
        // The tile's destructor flushes once more, at a time when _viewModel is already gone. Its
        // callbacks capture this body and use that member, so they must be cut off here.
        tile->detach();
    }
}

// Codes other than USD and JPY fall back to 원. The symbol is read only when a tile is created, so
// a tile that already exists keeps the one it was built with.
QString CategoryBudgetSettingsBody::currencySymbol() const {
    const QString code = _container.read(currencyFormatterProvider)->config().code();
    if (code == QStringLiteral("USD")) return QStringLiteral("$");
    if (code == QStringLiteral("JPY")) return QStringLiteral("円");
    return QStringLiteral("원");
}

void CategoryBudgetSettingsBody::render() {
    const CategoryBudgetSettingsUiState& state = _viewModel->state();
    if (const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&state)) {
        renderLoaded(*loaded);
        _pages->showContent();
        if (loaded->saveErrorMessage) {
            SnackMessage::of(window())->showMessage(localizeCategoryManagementMessage(currentLanguage(), *loaded->saveErrorMessage),
                                                    3000, AppColors::danger);
            // Without this, the next render of the same state would show the message again. It
            // comes last because the intent may replace the state that loaded points into, so
            // nothing may read loaded after it.
            _viewModel->onIntent(ClearCategoryBudgetSaveError{});
        }
    } else if (const auto* error = std::get_if<CategoryBudgetSettingsError>(&state)) {
        // A shared ledger gets one fixed text and the error's own message is not shown; only the
        // personal ledger localizes that message.
        _pages->showError(_ledger.isShared() ? tr3(QStringLiteral("가계부 카테고리를 불러오지 못했어요."),
                                                     QStringLiteral("家計簿カテゴリーを読み込めませんでした。"),
                                                     QStringLiteral("Could not load ledger categories."))
                                               : localizeCategoryManagementMessage(currentLanguage(), error->message));
    } else {
        _pages->showLoading();
    }
}

void CategoryBudgetSettingsBody::renderLoaded(const CategoryBudgetSettingsLoaded& loaded) {
    const bool empty = loaded.categories.isEmpty();
    _empty->setVisible(empty);
    // QScrollArea::setWidget moved _list under the viewport, so the scroll area is two parents up.
    _list->parentWidget()->parentWidget()->setVisible(!empty);  // the scroll area
    // Rows are kept by category id, so a new list never replaces the field being typed in.
    QSet<QString> shown;
    // After step i, layout positions 0 to i hold their final tiles. With rows A, B, C and new
    // categories C, A: C is found at 2 and moved to 0, giving C, A, B; A is already at 1 and is
    // not touched; B is left over for the loop below. A new tile has index -1, so it takes the
    // same path, where removeWidget finds nothing to remove.
    for (int i = 0; i < loaded.categories.size(); ++i) {
        const CategoryBudgetItem& item = loaded.categories[i];
        shown.insert(item.categoryId);
        CategoryBudgetTile* tile = _tiles.value(item.categoryId);
        if (tile) {
            tile->setItem(item);
        } else {
            // The callbacks need their own copy of the id, since item refers into a state that can
            // be replaced while the tile lives on.
            const QString id = item.categoryId;
            CategoryBudgetTile::Actions actions;
            actions.onBudgetChanged = [this, id](std::optional<qint64> amount) {
                _viewModel->onIntent(UpdateCategoryBudget{id, amount});
            };
            actions.onEmojiChanged = [this, id](const QString& emoji) { _viewModel->onIntent(UpdateCategoryEmoji{id, emoji}); };
            actions.onDelete = [this, id] { _viewModel->onIntent(DeleteCategoryBudget{id}); };
            tile = new CategoryBudgetTile(item, currencySymbol(), std::move(actions), _list);
            _tiles.insert(id, tile);
        }
        if (_rows->indexOf(tile) != i) {
            _rows->removeWidget(tile);
            _rows->insertWidget(i, tile);
        }
    }
    for (auto it = _tiles.begin(); it != _tiles.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // Detaching first keeps the destructor's flush from reporting an amount for a category
        // that is no longer listed. deleteLater, unlike delete, lets the tile's own code finish if
        // this render was set off from one of its callbacks.
        it.value()->detach();
        it.value()->deleteLater();
        it = _tiles.erase(it);
    }
}

// Sees the events of the whole application, so the cheap type test comes first. Focus is cleared
// only when it is in a line edit inside this body and the press lands on another widget of the
// same window; a press in a dialog leaves the field alone. The event is not consumed, so the click
// still reaches its target.
bool CategoryBudgetSettingsBody::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        auto* target = qobject_cast<QWidget*>(watched);
        if (focused && target && focused != target && isAncestorOf(focused) && target->window() == window()) {
            bool onDone = false;
            // A press on Done, or on anything inside it, must keep the focus. Clearing it here
            // would make the tile swap the button out of its slot between press and release, and
            // the click would never arrive.
            for (QWidget* w = target; w; w = w->parentWidget())
                if (w->objectName() == QStringLiteral("budget_done_button")) onDone = true;
            if (!onDone) focused->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The body can be destroyed while the pushed page is open, so after the co_await its members may
// be reached only through self.
QCoro::Task<void> CategoryBudgetSettingsBody::openCategoryManagement() {
    QPointer<CategoryBudgetSettingsBody> self(this);
    // A row being typed in reports its amount before the page changes.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    // The group id is percent-encoded because it goes into a query: an id such as a&b becomes
    // a%26b instead of ending the groupId value at the ampersand.
    const QString location =
        _ledger.isShared()
            ? QStringLiteral("/settings/shared-ledger/category?groupId=") + QString::fromUtf8(QUrl::toPercentEncoding(*_ledger.sharedGroupId))
            : QStringLiteral("/settings/category");
    // Prefers the navigator around this widget and falls back to the desktop root one.
    Navigator* navigator = Navigator::of(this);
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    // Only a location the router knows is pushed; never the not-found page.
    if (!navigator || _container.read(desktopGoRouterProvider)->resolve(location).pattern.isEmpty()) {
        log::info(kTag, QStringLiteral("No page for ") + location);
        co_return;
    }
    co_await navigator->pushForResult(location);
    if (self && self->_viewModel) self->_viewModel->onIntent(LoadCategoryBudgets{});
}

}  // namespace quillet
