/*
 * Shows one separate ledger and offers the actions that the user's standing allows. Changes in the
 * access state or the member list lead to `render()`, which picks an error, group or progress body
 * and puts it in place through `showBody()`. `groupBody()` asks `standingOf()` which tiles to
 * build, and the tiles open other pages, dialogs or the export. When the group is gone,
 * `maybeSchedulePop()` and `popIfOnTop()` close the page, at once or after the page above it has
 * left. `_body` records what is on screen and lets `render()` skip needless rebuilds.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_detail_screen.h"

#include "base/fire_and_forget.h"
#include "core/router/navigator.h"
#include "core/text/uri_component.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_group_actions.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_invite_dialog.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_members_sheet.h"
#include "features/shared_ledger/presentation/shared_ledger_export_flow.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_action_tile.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_retry_button.h"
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
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kDetailTag = QStringLiteral("SharedLedgerDetail");
const QString kTilePrefix = QStringLiteral("shared_ledger_detail_tile_");

}  // namespace

// Ownership comes from comparing ids, the role from the member list, and the two may differ. A
// user whose id is the owner id but whose row says "member" is shown as a member and may still
// manage. An "admin" row gives management without ownership.
SharedLedgerDetailScreen::Standing SharedLedgerDetailScreen::standingOf(const std::optional<QString>& userId, const SharedLedgerGroup& group,
                                                                        const AsyncValue<Result<QList<SharedLedgerMember>>>& members) {
    Standing standing;
    standing.owner = userId && *userId == group.ownerUserId;
    // A list that is still loading without a value, or that holds a failed result, leaves the role
    // empty for the fallback below.
    if (members.hasValue() && members->isSuccess())
        for (const SharedLedgerMember& member : members->value())
            if (member.isCurrentUser) {
                standing.role = member.role;
                break;
            }
    // Also covers a list without a row for the current user and a row with an empty role. With no
    // list, the owner gets "owner" and may manage; others get "member" and may not.
    if (standing.role.isEmpty()) standing.role = standing.owner ? QStringLiteral("owner") : QStringLiteral("member");
    standing.mayManage = standing.owner || standing.role == QLatin1String("owner") || standing.role == QLatin1String("admin");
    return standing;
}

QString SharedLedgerDetailScreen::budgetLocation(const QString& groupId) {
    // Encoding keeps characters such as "&" or "=" inside the value, so they cannot start another
    // query parameter.
    return QStringLiteral("/settings/shared-ledger/budget?groupId=") + encodeUriComponent(groupId);
}

QString SharedLedgerDetailScreen::activityLocation(const QString& groupId, const QString& groupName) {
    return QStringLiteral("/settings/shared-ledger/activity?groupId=") + encodeUriComponent(groupId) + QStringLiteral("&groupName=") +
           encodeUriComponent(groupName);
}

SharedLedgerDetailScreen::SharedLedgerDetailScreen(ProviderContainer& container, QString groupId, QWidget* parent)
    : QWidget(parent), _container(container), _groupId(std::move(groupId)) {
    setObjectName(QStringLiteral("shared_ledger_detail_screen"));
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _header = new PageHeader(QString(), this);
    // Group names are typed by users, and a label would otherwise try to detect markup; plain text
    // shows them character for character.
    _header->title()->setTextFormat(Qt::PlainText);
    _outer->addWidget(_header);
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    container.listen(sharedLedgerMembersProvider(_groupId), this, [this](const auto&) {
        // Only the group body depends on the member list. In the other bodies a change is ignored,
        // and `groupBody()` reads the current list when it is built.
        if (_body == Body::group) render();
    });
    // Gives the page its first body, and schedules the close if the group is already gone.
    render();
}

QString SharedLedgerDetailScreen::title() const { return _header->title()->text(); }

QStringList SharedLedgerDetailScreen::tileNames() const {
    QStringList names;
    // The progress and error bodies hold no action tiles, so the list is empty for them as well.
    if (!_page) return names;
    for (const SharedLedgerActionTile* tile : _page->findChildren<SharedLedgerActionTile*>())
        names << tile->objectName().mid(kTilePrefix.size());
    return names;
}

SharedLedgerActionTile* SharedLedgerDetailScreen::tile(const QString& name) const {
    return _page ? _page->findChild<SharedLedgerActionTile*>(kTilePrefix + name) : nullptr;
}

// Tests run in a fixed order: a missing group first, then the title, then a running reload, and
// only then the body. The title therefore follows the state even when the body is left as it is.
void SharedLedgerDetailScreen::render() {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    // Runs before the early returns below, so that a group that is gone closes the page whichever
    // body is showing.
    if (access.hasValue()) maybeSchedulePop(*access);
    // Two kinds of failure look the same here: the provider itself failing, and a loaded value
    // that reports an access error.
    const bool failed = access.hasError() || (access.hasValue() && std::holds_alternative<SharedLedgerAccessError>(*access));
    // Points into the local `access` value, so it is valid only until this method returns.
    // Whatever outlives the call has to copy the group.
    const SharedLedgerGroup* group = nullptr;
    if (!failed && access.hasValue())
        if (const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access)) group = ready->group(_groupId);
    _header->title()->setText(group ? group->name : QString());
    // A reload keeps what is shown until its value arrives.
    if (access.isLoading && _body != Body::none) return;
    if (failed) {
        // An error view that is already showing is kept, so a second failure does not replace the
        // retry button.
        if (_body != Body::error) showBody(Body::error, errorView());
        return;
    }
    if (group) {
        // The group body is rebuilt on each new value, since the name, the role or the set of
        // tiles may have changed.
        showBody(Body::group, groupBody(*group));
        return;
    }
    // Loading, or a value without the group: the ring until the page closes.
    if (_body == Body::progress) return;
    auto* loading = new QWidget(this);
    loading->setObjectName(QStringLiteral("shared_ledger_detail_progress"));
    auto* layout = new QVBoxLayout(loading);
    layout->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
    showBody(Body::progress, loading);
}

void SharedLedgerDetailScreen::maybeSchedulePop(const SharedLedgerAccess& access) {
    const auto* ready = std::get_if<SharedLedgerAccessReady>(&access);
    // An access error is not in this list: a failed load says nothing about membership, so the
    // page stays and offers a retry.
    const bool gone = (ready && !ready->contains(_groupId)) || std::holds_alternative<SharedLedgerAccessSetupRequired>(access) ||
                      std::holds_alternative<SharedLedgerAccessAccountRequired>(access);
    if (!gone || _popScheduled) return;
    // Never reset, so later state changes cannot queue a second pop. If another page is in the
    // way, `_popWhenShown` carries the request on.
    _popScheduled = true;
    // Never while a page is being built: after the current turn.
    QTimer::singleShot(0, this, [this] { popIfOnTop(); });
}

void SharedLedgerDetailScreen::popIfOnTop() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !navigator->canPop()) return;
    // A page above this one (the activity log) must not be closed in its
    // place; this page closes once it is on top again.
    if (navigator->topScreen() != this) {
        _popWhenShown = true;
        return;
    }
    _popWhenShown = false;
    navigator->pop();
}

void SharedLedgerDetailScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // `popIfOnTop()` repeats its checks: if yet another page is above this one by then, it sets
    // the flag again and waits for the next show.
    if (_popWhenShown) QTimer::singleShot(0, this, [this] { popIfOnTop(); });
}

void SharedLedgerDetailScreen::showBody(Body body, QWidget* page) {
    // `_body` changes only here, together with the widget, so the checks in `render()` match what
    // is on screen.
    _body = body;
    swapLayoutWidget(_outer, _page, page);
}

void SharedLedgerDetailScreen::push(const QString& location) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    if (navigator) navigator->push(location);
}

void SharedLedgerDetailScreen::exportGroup(const SharedLedgerGroup& group) {
    // One export at a time; the page leaves the deleted rows out.
    if (_exporting) return;
    _exporting = true;
    const QPointer<SharedLedgerDetailScreen> self(this);
    // The flow takes the id and name by value, so it does not depend on the group or tile it was
    // started from, even if the page is rebuilt meanwhile.
    QCoro::Task<void> flow = exportSharedLedgerFlow(this, _container, group.id, group.name, /*includeDeleted=*/false);
    // The lambda object is gone after this statement while its coroutine may still be waiting. The
    // task and the page pointer are therefore parameters, which live in the coroutine, and not
    // captures, which would die with the lambda.
    fireAndForget([](QCoro::Task<void> running, QPointer<SharedLedgerDetailScreen> page) -> QCoro::Task<void> {
        co_await std::move(running);
        // The export may outlast the page, so the flag is cleared only if the page still exists.
        // The flow reports its own errors and returns normally, so a failed export releases the
        // flag too.
        if (page) page->_exporting = false;
    }(std::move(flow), self), kDetailTag);
}

// Builds a complete new page from the group and the current member list. An owner gets budget,
// activity, members, invite, rename, export and delete. A plain member gets activity, members,
// export, claim and leave. A non-owner with the "admin" role gets the owner's first six, then
// claim and leave.
QWidget* SharedLedgerDetailScreen::groupBody(const SharedLedgerGroup& group) {
    const AppColors& colours = AppColors::of(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shared_ledger_detail_body"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = addCentredScrollColumn(layout, 760, QMargins(24, 24, 24, 24), QStringLiteral("shared_ledger_detail_column"));
    // Labels and cards are created under the widget that carries the column, or under the page if
    // the column has no parent widget.
    QWidget* holder = column->parentWidget() ? column->parentWidget() : page;
    const Standing standing = standingOf(signedInAccountUserId(_container), group, _container.read(sharedLedgerMembersProvider(_groupId)));

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    QLabel* iconTile = colouredLine(IconFont::glyph(QStringLiteral("menu_book")), QStringLiteral("shared_ledger_detail_icon"), holder, 24,
                                    QFont::Normal, AppColors::primary);
    iconTile->setFont(IconFont::font(24));
    iconTile->setFixedSize(48, 48);
    iconTile->setAlignment(Qt::AlignCenter);
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.12);
    // Setting a style sheet replaces the old one, so the background is appended to the text colour
    // that `colouredLine()` has set.
    iconTile->setStyleSheet(iconTile->styleSheet() + QStringLiteral("background:%1;border-radius:14px;").arg(cssColour(tint)));
    header->addWidget(iconTile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = elidedNameLabel(group.name, QStringLiteral("shared_ledger_detail_name"), holder);
    name->setStyleSheet(QStringLiteral("font-size:22px;font-weight:800;color:%1;").arg(colours.textPrimary.name()));
    texts->addWidget(name);
    texts->addWidget(mutedLabel(tr3(QStringLiteral("내 권한: "), QStringLiteral("自分の権限: "), QStringLiteral("My role: ")) +
                                    SharedLedgerGroupActionTexts::memberRoleLabel(standing.role),
                                QStringLiteral("shared_ledger_detail_role"), holder));
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addSpacing(20);

    // Captures by reference because it is used only while the page is built. The action itself is
    // moved into the connection and must hold its own copies.
    const auto tile = [&](const QString& key, const QString& icon, const QString& label, std::function<void()> action,
                          std::optional<QColor> colour = std::nullopt) {
        auto* made = new SharedLedgerActionTile(icon, label, colour, holder);
        made->setObjectName(kTilePrefix + key);
        connect(made, &QPushButton::clicked, this, std::move(action));
        return made;
    };
    // The tiles outlive `group`, which belongs to a value local to `render()`, so their actions
    // capture this copy.
    const SharedLedgerGroup shown = group;
    auto* actions = new SharedLedgerActionGroupCard(holder);
    if (standing.mayManage)
        actions->addTile(tile(QStringLiteral("budget"), QStringLiteral("savings"),
                              tr3(QStringLiteral("예산 설정"), QStringLiteral("予算設定"), QStringLiteral("Budget Setup")),
                              [this, shown] { push(budgetLocation(shown.id)); }));
    actions->addTile(tile(QStringLiteral("activity"), QStringLiteral("history"),
                          tr3(QStringLiteral("활동 기록"), QStringLiteral("アクティビティ"), QStringLiteral("Activity")),
                          [this, shown] { push(activityLocation(shown.id, shown.name)); }));
    actions->addTile(tile(QStringLiteral("members"), QStringLiteral("people"),
                          tr3(QStringLiteral("연결된 멤버 보기"), QStringLiteral("連携メンバーを見る"), QStringLiteral("View connected members")),
                          [this, shown] { fireAndForget(showSharedLedgerMembersSheet(this, _container, shown.id, shown.name), kDetailTag); }));
    // The same condition as for the budget tile, tested again so that activity and members keep
    // their place between the two sets.
    if (standing.mayManage) {
        actions->addTile(tile(QStringLiteral("invite"), QStringLiteral("share"),
                              tr3(QStringLiteral("초대 코드 만들기"), QStringLiteral("招待コードを作成"), QStringLiteral("Create invite code")),
                              [this, shown] { fireAndForget(showCreateSharedLedgerInviteDialog(this, _container, shown.id), kDetailTag); }));
        actions->addTile(tile(QStringLiteral("rename"), QStringLiteral("drive_file_rename_outline"),
                              tr3(QStringLiteral("이름 변경"), QStringLiteral("名前を変更"), QStringLiteral("Rename")),
                              [this, shown] { fireAndForget(showRenameSharedLedgerDialog(this, _container, shown), kDetailTag); }));
    }
    actions->addTile(tile(QStringLiteral("export"), QStringLiteral("download"),
                          tr3(QStringLiteral("내보내기"), QStringLiteral("エクスポート"), QStringLiteral("Export")),
                          [this, shown] { exportGroup(shown); }));
    // Depends on the owner id alone, not on the role, so an admin can also claim ownership.
    if (!standing.owner)
        actions->addTile(tile(QStringLiteral("claim"), QStringLiteral("admin_panel_settings"),
                              tr3(QStringLiteral("소유권 가져오기"), QStringLiteral("所有権を引き継ぐ"), QStringLiteral("Claim ownership")),
                              [this, shown] { fireAndForget(showClaimSharedLedgerOwnershipDialog(this, _container, shown), kDetailTag); }));
    column->addWidget(actions);
    column->addSpacing(20);

    auto* danger = new SharedLedgerActionGroupCard(holder);
    // Both tiles call the same dialog function; only the name, icon and label differ here.
    const auto leaveOrDelete = [this, shown] { fireAndForget(showLeaveOrDeleteSharedLedgerDialog(this, _container, shown), kDetailTag); };
    if (standing.owner)
        danger->addTile(tile(QStringLiteral("delete"), QStringLiteral("delete"),
                             tr3(QStringLiteral("별도 가계부 삭제"), QStringLiteral("サブ家計簿を削除"), QStringLiteral("Delete separate ledger")),
                             leaveOrDelete, AppColors::danger));
    else
        danger->addTile(tile(QStringLiteral("leave"), QStringLiteral("link_off"),
                             tr3(QStringLiteral("별도 가계부 나가기"), QStringLiteral("サブ家計簿から退出"), QStringLiteral("Leave separate ledger")),
                             leaveOrDelete, AppColors::danger));
    column->addWidget(danger);
    column->addStretch(1);
    return page;
}

QWidget* SharedLedgerDetailScreen::errorView() {
    const AppColors& colours = AppColors::of(this);
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("shared_ledger_detail_error"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    QLabel* icon = colouredLine(IconFont::glyph(QStringLiteral("wifi_off")), QString(), view, 48, QFont::Normal, colours.textSecondary);
    icon->setFont(IconFont::font(48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    QLabel* text = mutedLabel(tr3(QStringLiteral("별도 가계부 정보를 불러오지 못했어요."), QStringLiteral("サブ家計簿情報を読み込めませんでした。"),
                                  QStringLiteral("Could not load separate ledger information.")),
                              QStringLiteral("shared_ledger_detail_error_text"), view);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(text->styleSheet() + QStringLiteral("font-size:14px;"));
    layout->addWidget(text);
    layout->addSpacing(16);
    QPushButton* retry = sharedLedgerRetryButton(QStringLiteral("shared_ledger_detail_retry"), view);
    // The view itself does not change on the click. The new access state reaches `render()`
    // through the listener, and the error stays visible while the reload runs.
    connect(retry, &QPushButton::clicked, this, [this] { _container.invalidate(sharedLedgerAccessProvider); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

}  // namespace quillet
