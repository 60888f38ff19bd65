#pragma once

#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "widgets/sheet_frame.h"

#include <QList>
#include <QString>

class QToolButton;

namespace quillet {

class ProviderContainer;

// The entries of a member's menu, in the order they are listed.
enum class SharedMemberAction { makeAdmin, makeMember, transferOwnership, remove };

// The group's members under the heading name + " members": a progress ring
// while the list loads, a line when it failed, else the rows. Each row ends
// in a menu only when a member-action rule allows something on it. The
// sheet watches the list, so a change reloads its rows and menus.
class SharedLedgerMembersSheet : public SheetFrame {
public:
    enum class State { loading, failed, list };

    SharedLedgerMembersSheet(ProviderContainer& container, QString groupId, const QString& groupName, QWidget* parent);

    State state() const { return _state; }
    // The allowed entries for a member, given the acting member's role.
    static QList<SharedMemberAction> actionsFor(const std::optional<QString>& currentRole, const SharedLedgerMember& member);
    // The row's menu button of the member; null when the row has none.
    QToolButton* menuButton(const QString& userId) const;

private:
    void render();
    QWidget* memberList(const QList<SharedLedgerMember>& members);
    QWidget* memberRow(const SharedLedgerMember& member, const QList<SharedMemberAction>& actions, QWidget* parent);
    void run(SharedMemberAction action, const SharedLedgerMember& member);

    ProviderContainer& _container;
    QString _groupId;
    State _state = State::loading;
    QWidget* _content = nullptr;
};

// Reloads the group's member list and opens the sheet over `screen`'s
// window until it is closed.
QCoro::Task<void> showSharedLedgerMembersSheet(QWidget* screen, ProviderContainer& container, QString groupId, QString groupName);

}  // namespace quillet
