/*
 * Shows a group's members in a sheet docked at the bottom of the window and offers, per row, the
 * actions the acting user may take. The member provider is the single source: the constructor
 * listens to it, and each notice leads to render(), which picks a ring, an error line or a freshly
 * built list and swaps it in. A menu choice goes through run() to a confirmation dialog, whose
 * success invalidates that same provider and so comes back as a new render(). Rows therefore hold
 * no state of their own and are never edited in place.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_members_sheet.h"

#include "base/fire_and_forget.h"
#include "features/shared_ledger/domain/shared_ledger_member_rules.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_member_dialogs.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/swap_layout_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kMembersSheetTag = QStringLiteral("SharedLedgerMembers");

// The switch has no default, and `remove` leaves it to reach the final return. A new enumerator
// without its own case would thus be labelled as removal, here and in memberActionName().
QString memberActionLabel(SharedMemberAction action) {
    switch (action) {
        case SharedMemberAction::makeAdmin: return tr3(QStringLiteral("관리자로 지정"), QStringLiteral("管理者にする"), QStringLiteral("Make admin"));
        case SharedMemberAction::makeMember: return tr3(QStringLiteral("멤버로 변경"), QStringLiteral("メンバーに変更"), QStringLiteral("Make member"));
        case SharedMemberAction::transferOwnership:
            return tr3(QStringLiteral("소유권 이전"), QStringLiteral("所有権を移譲"), QStringLiteral("Transfer ownership"));
        case SharedMemberAction::remove: break;
    }
    return tr3(QStringLiteral("멤버 연결 해지"), QStringLiteral("メンバー連携を解除"), QStringLiteral("Remove member"));
}

// Untranslated names for the menu entries' object names, so an entry can be found whatever the
// interface language is.
QString memberActionName(SharedMemberAction action) {
    switch (action) {
        case SharedMemberAction::makeAdmin: return QStringLiteral("makeAdmin");
        case SharedMemberAction::makeMember: return QStringLiteral("makeMember");
        case SharedMemberAction::transferOwnership: return QStringLiteral("transferOwnership");
        case SharedMemberAction::remove: break;
    }
    return QStringLiteral("remove");
}

// A centred line or ring standing for the whole list.
QWidget* centredInSheet(QWidget* child, QWidget* holder) {
    // Adding the child to the holder's layout reparents it, which is why a caller may create the
    // child without a parent.
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return holder;
}

}  // namespace

// The heading is built once from the name given at opening; later renders replace only the content
// below it. The container is kept by reference and must outlive the sheet.
SharedLedgerMembersSheet::SharedLedgerMembersSheet(ProviderContainer& container, QString groupId, const QString& groupName,
                                                   QWidget* parent)
    : SheetFrame(QStringLiteral("shared_ledger_members_sheet"), parent), _container(container), _groupId(std::move(groupId)) {
    body()->addWidget(sheetTitle(groupName + tr3(QStringLiteral(" 멤버"), QStringLiteral(" メンバー"), QStringLiteral(" members")),
                                 QStringLiteral("shared_ledger_members_heading"), this));
    body()->addSpacing(8);
    // Tall enough for the member questions that open over it.
    setMinimumHeight(440);
    // Uses _groupId because the parameter was already moved from in the initialiser list. The
    // listener ignores the value it is given, as render() reads the provider itself; the first
    // drawing and later ones thus share one path.
    container.listen(sharedLedgerMembersProvider(_groupId), this, [this](const auto&) { render(); });
    render();
}

// Combines the three rules with the member's current role. If all of them allow a target whose
// role is "member", the result is makeAdmin, transferOwnership, remove; for an "admin" the first
// entry is makeMember instead. An empty result means the row gets no menu button.
QList<SharedMemberAction> SharedLedgerMembersSheet::actionsFor(const std::optional<QString>& currentRole, const SharedLedgerMember& member) {
    QList<SharedMemberAction> actions;
    if (SharedLedgerMemberRules::canUpdateMemberRole(currentRole, member)) {
        // A role other than these two adds no role entry, even when the rule allows an update.
        if (member.role == QLatin1String("member")) actions << SharedMemberAction::makeAdmin;
        if (member.role == QLatin1String("admin")) actions << SharedMemberAction::makeMember;
    }
    if (SharedLedgerMemberRules::canTransferOwnership(currentRole, member)) actions << SharedMemberAction::transferOwnership;
    if (SharedLedgerMemberRules::canRemoveMember(currentRole, member)) actions << SharedMemberAction::remove;
    return actions;
}

// Looks the button up by the object name memberRow() gives it, so the two prefixes must stay
// equal. Rows are rebuilt on a reload, so a returned pointer should not be kept across one.
QToolButton* SharedLedgerMembersSheet::menuButton(const QString& userId) const {
    return _content ? _content->findChild<QToolButton*>(QStringLiteral("shared_ledger_member_menu_") + userId) : nullptr;
}

// Maps the provider's value to one of three states and replaces the content accordingly.
void SharedLedgerMembersSheet::render() {
    const AsyncValue<Result<QList<SharedLedgerMember>>> members = _container.read(sharedLedgerMembersProvider(_groupId));
    // A reload after an action keeps the rows until the new list arrives.
    if (members.isLoading && _content && _state != State::loading) return;
    QWidget* next = nullptr;
    State state = State::loading;
    // A loading value gets this far only if nothing but a ring has been drawn yet; after that the
    // return above keeps the list or the error line. If a sheet opens while an older value is
    // still held during the reload, the ring is skipped and that value is drawn.
    if (members.isFirstLoad() || (members.isLoading && !members.hasValue())) {
        next = centredInSheet(new ProgressSpinner(28), new QWidget(this));
    } else if (members.hasError() || !members.hasValue() || members->isFailure()) {
        // Loading can fail in two ways: the provider has an error, or it delivers a Result that is
        // itself a failure. The Result is looked at last because it can be read only when a value
        // exists.
        state = State::failed;
        next = centredInSheet(mutedLabel(tr3(QStringLiteral("멤버를 불러오지 못했어요."), QStringLiteral("メンバーを読み込めませんでした。"),
                                             QStringLiteral("Could not load members.")),
                                         QStringLiteral("shared_ledger_members_error"), nullptr),
                              new QWidget(this));
    } else {
        state = State::list;
        // Reached only with a successful Result, so value() may be taken. An empty list is still a
        // list: a scroll area without rows.
        next = memberList(members->value());
    }
    // Recorded on each full pass, since the next loading notice decides by it whether to keep what
    // is shown.
    _state = state;
    // The early return above and menuButton() both depend on _content, which is assigned nowhere
    // else in these methods.
    swapLayoutWidget(body(), _content, next);
}

QWidget* SharedLedgerMembersSheet::memberList(const QList<SharedLedgerMember>& members) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("shared_ledger_member_list"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the width of the viewport rather than stay at its own size hint.
    scroll->setWidgetResizable(true);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The acting user's role comes from the same list as the rows, so a reload that changes it,
    // such as after a transfer, also changes every row's menu.
    const std::optional<QString> currentRole = SharedLedgerMemberRules::currentMemberRole(members);
    for (qsizetype i = 0; i < members.size(); ++i) {
        // Dividers go between rows only: three members get two.
        if (i > 0) {
            auto* divider = new QFrame(column);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color:%1;").arg(cssColour(AppColors::of(this).divider)));
            layout->addWidget(divider);
        }
        layout->addWidget(memberRow(members[i], actionsFor(currentRole, members[i]), column));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows
    // over the sheet.
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

// Builds icon, name with subtitle and, when `actions` is not empty, the menu button.
QWidget* SharedLedgerMembersSheet::memberRow(const SharedLedgerMember& member, const QList<SharedMemberAction>& actions, QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("shared_ledger_member_") + member.userId);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 10, 4, 10);
    line->setSpacing(14);
    QLabel* icon = colouredLine(IconFont::glyph(QStringLiteral("person")), QString(), row, 24, QFont::Normal, colours.textSecondary);
    // The glyph is a character of the icon font, so the label must use that font to draw it as an
    // icon.
    icon->setFont(IconFont::font(24));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(member.displayName, QStringLiteral("shared_ledger_member_name"), row, 15, QFont::DemiBold));
    texts->addWidget(mutedLabel(SharedLedgerGroupActionTexts::memberSubtitle(member.role, member.isCurrentUser),
                                QStringLiteral("shared_ledger_member_subtitle"), row));
    // The stretch gives the texts all spare width and pushes the menu button to the right edge.
    line->addLayout(texts, 1);
    if (!actions.isEmpty()) {
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("shared_ledger_member_menu_") + member.userId);
        button->setToolTip(tr3(QStringLiteral("멤버 관리"), QStringLiteral("メンバー管理"), QStringLiteral("Member actions")));
        button->setAccessibleName(button->toolTip());
        button->setIcon(IconFont::icon(QStringLiteral("more_vert"), colours.textSecondary, 22));
        button->setAutoRaise(true);
        // Hides Qt's own arrow for buttons with a menu, leaving just the icon.
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;width:0;}"));
        button->setCursor(Qt::PointingHandCursor);
        button->setPopupMode(QToolButton::InstantPopup);
        // setMenu() does not take ownership, so the button is made the parent and the menu is
        // deleted with it.
        auto* menu = new QMenu(button);
        for (const SharedMemberAction action : actions) {
            QAction* entry = menu->addAction(memberActionLabel(action));
            entry->setObjectName(memberActionName(action));
            // The member is captured by value: the list it came from is a local of render() and is
            // gone by the time an entry is chosen.
            connect(entry, &QAction::triggered, this, [this, action, member] { run(action, member); });
        }
        button->setMenu(menu);
        line->addWidget(button);
    }
    return row;
}

// Starts the dialog and returns at once. The dialogs take the member by value, so a running one
// keeps its copy even if the row that started it is replaced. The role strings passed here must
// match those actionsFor() compares.
void SharedLedgerMembersSheet::run(SharedMemberAction action, const SharedLedgerMember& member) {
    switch (action) {
        case SharedMemberAction::makeAdmin:
            fireAndForget(showUpdateSharedLedgerMemberRoleDialog(this, _container, _groupId, member, QStringLiteral("admin")), kMembersSheetTag);
            return;
        case SharedMemberAction::makeMember:
            fireAndForget(showUpdateSharedLedgerMemberRoleDialog(this, _container, _groupId, member, QStringLiteral("member")), kMembersSheetTag);
            return;
        case SharedMemberAction::transferOwnership:
            fireAndForget(showTransferSharedLedgerOwnershipDialog(this, _container, _groupId, member), kMembersSheetTag);
            return;
        case SharedMemberAction::remove:
            fireAndForget(showRemoveSharedLedgerMemberDialog(this, _container, _groupId, member), kMembersSheetTag);
            return;
    }
}

// A null screen ends it before anything is reloaded. The strings are taken by value because the
// coroutine lives on until the sheet closes.
QCoro::Task<void> showSharedLedgerMembersSheet(QWidget* screen, ProviderContainer& container, QString groupId, QString groupName) {
    if (!screen) co_return;
    // Every opening loads the list afresh.
    container.invalidate(sharedLedgerMembersProvider(groupId));
    auto* sheet = new SharedLedgerMembersSheet(container, groupId, groupName, screen->window());
    sheet->dockAtWindowBottom(560);
    // The sheet is a child of the window and can be destroyed with it during the wait, hence the
    // QPointer.
    co_await SheetFrame::openAndWait(QPointer<SheetFrame>(sheet));
}

}  // namespace quillet
