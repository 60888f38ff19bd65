/*
 * Shows the separate ledgers of the signed-in account and leads to creating, joining, opening and
 * the archive of deleted ones. render() turns the access state into one of several bodies below a
 * fixed header, and showBody() swaps it in and records its kind in `_body`. Two listeners drive
 * this: the access state renders on each change, the deleted groups just when the current body
 * shows the archive entry. Buttons push a location or start a flow; neither edits the page, as new
 * data comes back through the access state. The page builders therefore run again for new data and
 * keep no state of their own.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_management_screen.h"

#include "base/fire_and_forget.h"
#include "core/router/navigator.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_groups_provider.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "features/shared_ledger/presentation/shared_ledger_onboarding_texts.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/elided_name_label.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/swap_layout_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kManagementMaxWidth = 760;
// Shared by the ready column and the archive row of the setup page, so the entry keeps the same
// distance from the edge in both.
constexpr int kManagementMargin = 24;

// Used both as the visible title of the archive card and as its accessible name, which keeps the
// two the same.
QString archiveTitleText() {
    return tr3(QStringLiteral("삭제된 별도 가계부 보관함"), QStringLiteral("削除済みサブ家計簿の保管箱"),
               QStringLiteral("Deleted separate ledger archive"));
}

// A whole card that is one button: rounded, on the surface colour, a thin border.
QPushButton* managementCardButton(const QString& objectName, const QString& accessibleName, QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    auto* card = new QPushButton(parent);
    card->setObjectName(objectName);
    // The button has no text of its own, since its content is made of child labels, so a screen
    // reader needs the name given here.
    card->setAccessibleName(accessibleName);
    card->setCursor(Qt::PointingHandCursor);
    // QPushButton works out its size hint from its own text and icon and ignores a layout set on
    // it. Without a minimum height the card would shrink to an empty button and squeeze its
    // content.
    card->setMinimumHeight(68);
    // Focus gets the same accent border as hover, so the selected card can be seen when moving by
    // keyboard.
    card->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:14px;text-align:left;}"
                                       "QPushButton:hover,QPushButton:focus{border-color:%3;}")
                            .arg(cssColour(colours.surface), cssColour(colours.border), AppColors::primary.name()));
    return card;
}

// An icon drawn as text: the character comes from the icon font, so that font has to replace the
// one the label was created with.
QLabel* managementGlyph(const QString& icon, const QColor& colour, int size, QWidget* parent) {
    QLabel* glyph = colouredLine(IconFont::glyph(icon), QString(), parent, size, QFont::Normal, colour);
    glyph->setFont(IconFont::font(size));
    // Mouse events pass through to the card underneath; otherwise a press on the icon would land
    // on the label and not click the button.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    return glyph;
}

// The square tile in front of a ledger's name: the icon on the accent at 10 %.
QLabel* managementIconTile(const QString& icon, QWidget* parent) {
    QLabel* tile = managementGlyph(icon, AppColors::primary, 22, parent);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    // A copy, so that lowering the alpha does not touch the shared accent colour.
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.10);
    // setStyleSheet replaces the whole sheet, so the tile's background is appended to what the
    // label already had instead of being set alone.
    tile->setStyleSheet(tile->styleSheet() + QStringLiteral("background:%1;border-radius:12px;").arg(cssColour(tint)));
    return tile;
}

}  // namespace

// `navigator` may be null; one is then looked up at the moment of each push. The container is held
// by reference and has to outlive the screen.
SharedLedgerManagementScreen::SharedLedgerManagementScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("shared_ledger_management_screen"));
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _outer->addWidget(new PageHeader(tr3(QStringLiteral("별도 가계부 관리"), QStringLiteral("サブ家計簿の管理"),
                                         QStringLiteral("Manage separate ledgers")),
                                     this));
    // The access value passed in is ignored, because render() reads the provider itself and so
    // works the same for both listeners and for the first call.
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    container.listen(deletedSharedLedgerGroupsProvider, this, [this](const auto&) {
        // Only the lists that show the archive entry change with it; a
        // loading access keeps its body, and its value rebuilds it anyway.
        if (_body != Body::ready && _body != Body::setupRequired) return;
        if (!_container.read(sharedLedgerAccessProvider).isLoading) render();
    });
    // Puts up the first body from whatever the access state holds now: the spinner while it is
    // loading, otherwise the matching page straight away.
    render();
}

// The navigator given at construction wins, then the one enclosing this screen, then the desktop
// root. The lookup is repeated on each call, since the screen may be placed in a navigator after
// it was built. The result can be null.
Navigator* SharedLedgerManagementScreen::navigator() const {
    if (_navigator) return _navigator;
    if (Navigator* shown = Navigator::of(this)) return shown;
    return desktopRootNavigatorKey.currentNavigator();
}

// Does nothing when no navigator is found.
void SharedLedgerManagementScreen::push(const QString& location) {
    if (Navigator* target = navigator()) target->push(location);
}

// The one place where the body changes, so `_body` and the page on display stay in step. render()
// relies on this when it skips a rebuild.
void SharedLedgerManagementScreen::showBody(Body body, QWidget* page) {
    _body = body;
    swapLayoutWidget(_outer, _page, page);
}

// Tests the states in a fixed order: loading, failure, account, setup, ready. The final std::get
// relies on it, as the other alternatives have returned by then.
void SharedLedgerManagementScreen::render() {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    // Loading comes first, ahead of any value or error the state may still carry. The spinner
    // appears just before the first body; later reloads leave the cards in place instead of
    // flashing.
    if (access.isLoading) {
        // Later evaluations keep the previous body until their value arrives.
        if (_body != Body::none) return;
        auto* loading = new QWidget(this);
        loading->setObjectName(QStringLiteral("shared_ledger_management_progress"));
        auto* layout = new QVBoxLayout(loading);
        layout->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
        showBody(Body::progress, loading);
        return;
    }
    // Three kinds of failure share one page: an error from the provider, a state without a value,
    // and an access value that itself reports an error. hasValue() is tested before the
    // dereference.
    if (access.hasError() || !access.hasValue() || std::holds_alternative<SharedLedgerAccessError>(*access)) {
        // The error page has fixed content, so it is kept when already shown. A retry that fails
        // again therefore leaves the page, and the focus on its button, as they were.
        if (_body != Body::loadError) showBody(Body::loadError, loadErrorPage());
        return;
    }
    if (std::holds_alternative<SharedLedgerAccessAccountRequired>(*access)) {
        if (_body != Body::accountRequired) showBody(Body::accountRequired, accountPage());
        return;
    }
    if (std::holds_alternative<SharedLedgerAccessSetupRequired>(*access)) {
        // Rebuilt without checking `_body`, unlike the two pages above, because its archive entry
        // depends on the deleted groups and may have to appear or vanish.
        showBody(Body::setupRequired, setupPage());
        return;
    }
    // Also rebuilt each time, since the groups, their names or the ownership may have changed. The
    // groups are passed by reference into the local `access`, so the cards must copy what they
    // need after render() returns.
    showBody(Body::ready, readyPage(std::get<SharedLedgerAccessReady>(*access)));
}

// The action leads to the account settings; once signing in changes the access state, the listener
// replaces this page.
QWidget* SharedLedgerManagementScreen::accountPage() {
    const SharedLedgerOnboardingText text = SharedLedgerOnboardingText::accountRequired();
    auto* page = new SharedLedgerOnboardingView(
        {text.icon, text.title, text.message, text.actionLabel, [this] { push(QStringLiteral("/settings/account")); }}, this);
    page->setObjectName(QStringLiteral("shared_ledger_management_account"));
    return page;
}

// Retry invalidates the access state and does nothing more. The page stays up during the new
// evaluation and gives way when another kind of value arrives.
QWidget* SharedLedgerManagementScreen::loadErrorPage() {
    auto* page = new SharedLedgerOnboardingView(
        {QStringLiteral("wifi_off"),
         tr3(QStringLiteral("별도 가계부 정보를 불러오지 못했어요."), QStringLiteral("サブ家計簿情報を読み込めませんでした。"),
             QStringLiteral("Could not load separate ledger information.")),
         tr3(QStringLiteral("네트워크 연결을 확인한 뒤 다시 시도해주세요."), QStringLiteral("ネットワーク接続を確認してからもう一度お試しください。"),
             QStringLiteral("Please check your network connection and try again.")),
         tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")),
         [this] { _container.invalidate(sharedLedgerAccessProvider); }},
        this);
    page->setObjectName(QStringLiteral("shared_ledger_management_error"));
    return page;
}

QWidget* SharedLedgerManagementScreen::setupPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shared_ledger_management_setup"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const SharedLedgerOnboardingText text = SharedLedgerOnboardingText::setupRequired();
    // Both flows receive the screen itself as their starting widget, not this page. Creating or
    // joining changes the access state, which swaps the page out in the middle of the flow, and a
    // flow ends quietly once its starting widget has gone.
    SharedLedgerOnboardingView::Content content{
        QStringLiteral("groups"),
        text.title,
        text.message,
        tr3(QStringLiteral("별도 가계부 만들기"), QStringLiteral("サブ家計簿を作成"), QStringLiteral("Create separate ledger")),
        [this] { fireAndForget(showCreateSharedLedgerFlow(_container, this), QStringLiteral("SharedLedgerManagement")); },
        tr3(QStringLiteral("초대 코드로 참여"), QStringLiteral("招待コードで参加"), QStringLiteral("Join with invite code")),
        [this] { fireAndForget(showAcceptSharedLedgerInviteFlow(_container, this), QStringLiteral("SharedLedgerManagement")); }};
    layout->addWidget(new SharedLedgerOnboardingView(std::move(content), page), 1);
    // The archive entry only once the deleted groups are known to matter:
    // a non-empty list, or a load that failed (the archive then shows why).
    const AsyncValue<Result<QList<DeletedSharedLedgerGroup>>> deleted = _container.read(deletedSharedLedgerGroupsProvider);
    // While the list is still loading there is neither value nor error and the entry stays away;
    // the listener rebuilds the page when the answer comes. An empty list gives false, two deleted
    // groups give true, and a failed Result gives true. isFailure() has to come first, so that
    // value() is read from a success alone.
    const bool offerArchive = deleted.hasError() || (deleted.hasValue() && (deleted->isFailure() || !deleted->value().isEmpty()));
    if (offerArchive) {
        auto* row = new QWidget(page);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(kManagementMargin, 16, kManagementMargin, kManagementMargin);
        QWidget* card = archiveEntryCard(row);
        // Limits the card inside a full-width row, to the same width as the column of the ready
        // page.
        card->setMaximumWidth(kManagementMaxWidth);
        rowLayout->addWidget(card, 1);
        layout->addWidget(row);
    }
    return page;
}

// Stacks one card per group, then the add button, then the archive entry. Unlike the setup page it
// offers the archive whatever the state of the deleted groups.
QWidget* SharedLedgerManagementScreen::readyPage(const SharedLedgerAccessReady& ready) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shared_ledger_management_ready"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = addCentredScrollColumn(layout, kManagementMaxWidth,
                                                 QMargins(kManagementMargin, kManagementMargin, kManagementMargin, kManagementMargin),
                                                 QStringLiteral("shared_ledger_management_column"));
    // Cards are created as children of the widget that carries the scrolled column; the page
    // stands in if the column reports no parent.
    QWidget* holder = column->parentWidget() ? column->parentWidget() : page;
    // Read once for the whole list, so the cards agree on who is signed in. Without an account no
    // card is marked as owned.
    const std::optional<QString> userId = signedInAccountUserId(_container);
    for (qsizetype i = 0; i < ready.groups.size(); ++i) {
        const SharedLedgerGroup& group = ready.groups[i];
        // The gap goes before each card except the first, so three cards have two gaps of 12
        // between them; the one before the add button is added separately.
        if (i > 0) column->addSpacing(12);
        column->addWidget(ledgerCard(group, userId && *userId == group.ownerUserId, holder));
    }
    column->addSpacing(12);
    auto* add = new QPushButton(tr3(QStringLiteral("가계부 추가"), QStringLiteral("家計簿を追加"), QStringLiteral("Add ledger")), holder);
    add->setObjectName(QStringLiteral("shared_ledger_management_add"));
    add->setIcon(IconFont::icon(QStringLiteral("add"), AppColors::primary, 20));
    add->setFixedHeight(52);
    add->setCursor(Qt::PointingHandCursor);
    // One argument fills both uses of %1, so text and border share the accent colour.
    add->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;border-radius:12px;"
                                      "font-size:15px;font-weight:600;}QPushButton:hover{background:%2;}")
                           .arg(AppColors::primary.name(), cssColour(QColor(0, 180, 180, 20))));
    // The flow gets the screen as its starting widget, because a new ledger rebuilds this page
    // while the flow is still running.
    connect(add, &QPushButton::clicked, this,
            [this] { fireAndForget(showAddSharedLedgerFlow(_container, this), QStringLiteral("SharedLedgerManagement")); });
    column->addWidget(add);
    column->addSpacing(24);
    column->addWidget(archiveEntryCard(holder));
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // page.
    column->addStretch(1);
    return page;
}

// `owned` is decided by the caller and affects the role line alone; the card opens the detail page
// either way.
QWidget* SharedLedgerManagementScreen::ledgerCard(const SharedLedgerGroup& group, bool owned, QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    // The group id in the object name tells the cards apart, as names may repeat.
    QPushButton* card = managementCardButton(QStringLiteral("shared_ledger_card_") + group.id, group.name, parent);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    line->addWidget(managementIconTile(QStringLiteral("menu_book"), card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name is outside text: plain, on one line, cut with an ellipsis.
    QLabel* name = elidedNameLabel(group.name, QStringLiteral("shared_ledger_card_name"), card);
    name->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;color:%1;").arg(colours.textPrimary.name()));
    // Like the icons, the text labels let the mouse through, so the whole surface acts as one
    // button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The wording comes from the shared role labels, so the card names a role the same way as
    // other places that use them.
    const QString role = SharedLedgerGroupActionTexts::memberRoleLabel(owned ? QStringLiteral("owner") : QStringLiteral("member"));
    QLabel* roleLine = mutedLabel(tr3(QStringLiteral("내 권한: "), QStringLiteral("自分の権限: "), QStringLiteral("My role: ")) + role,
                                  QStringLiteral("shared_ledger_card_role"), card);
    roleLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(roleLine);
    line->addLayout(texts, 1);
    line->addWidget(managementGlyph(QStringLiteral("chevron_right"), colours.textHint, 22, card));
    // The handler runs long after render() has returned, when `group` no longer refers to
    // anything, so the id is copied into the lambda.
    const QString id = group.id;
    connect(card, &QPushButton::clicked, this, [this, id] {
        push(QStringLiteral("/settings/shared-ledger/detail?groupId=") + QString::fromUtf8(QUrl::toPercentEncoding(id)));
    });
    return card;
}

// Used by both the setup and the ready page. The parent is passed in so that the card belongs to
// the page that is later swapped out.
QWidget* SharedLedgerManagementScreen::archiveEntryCard(QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    QPushButton* card = managementCardButton(QStringLiteral("shared_ledger_archive_entry"), archiveTitleText(), parent);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    line->addWidget(managementGlyph(QStringLiteral("inventory_2"), colours.textSecondary, 24, card));
    QLabel* title = plainLabel(archiveTitleText(), QStringLiteral("shared_ledger_archive_entry_title"), card, 15, QFont::DemiBold);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(title, 1);
    const AsyncValue<Result<QList<DeletedSharedLedgerGroup>>> deleted = _container.read(deletedSharedLedgerGroupsProvider);
    // The count needs a loaded, successful and non-empty list, tested in that order so value() is
    // read from a success alone. Three deleted groups show "3"; an empty list, a load in progress
    // without a value, or a failure leaves the card without a number. An error hides the count
    // even if an earlier value is still held.
    if (deleted.hasValue() && !deleted.hasError() && deleted->isSuccess() && !deleted->value().isEmpty()) {
        QLabel* count = colouredLine(QString::number(deleted->value().size()), QStringLiteral("shared_ledger_archive_entry_count"), card,
                                     15, QFont::Bold, AppColors::danger);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(count);
    }
    line->addWidget(managementGlyph(QStringLiteral("chevron_right"), colours.textHint, 22, card));
    // Captures the screen alone: the archive page takes no parameter.
    connect(card, &QPushButton::clicked, this, [this] { push(QStringLiteral("/settings/shared-ledger/archive")); });
    return card;
}

}  // namespace quillet
