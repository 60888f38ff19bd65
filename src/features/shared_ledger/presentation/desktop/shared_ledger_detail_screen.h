#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace quillet {

class PageHeader;
class ProviderContainer;
class SharedLedgerActionTile;

// The page of one separate ledger: who the user is in it and every action
// on it. It follows the access state and the group's member list, keeps what
// it shows while either reloads, and closes itself (once) when the group is
// no longer the user's, or nobody is signed in.
class SharedLedgerDetailScreen : public QWidget {
public:
    enum class Body { none, progress, error, group };

    // The user's standing in the group as the page decides it.
    struct Standing {
        bool owner = false;  // the account id is the group's owner id
        QString role;        // the member list's word for the user, else owner or member
        bool mayManage = false;
    };
    // The role comes from the signed-in account's row of a loaded list;
    // while the list is unknown a non-owner counts as a plain member.
    static Standing standingOf(const std::optional<QString>& userId, const SharedLedgerGroup& group,
                               const AsyncValue<Result<QList<SharedLedgerMember>>>& members);

    static QString budgetLocation(const QString& groupId);
    static QString activityLocation(const QString& groupId, const QString& groupName);

    SharedLedgerDetailScreen(ProviderContainer& container, QString groupId, QWidget* parent = nullptr);

    Body body() const { return _body; }
    QString title() const;
    // The names of the tiles shown, in order ("budget", "activity", ...,
    // then "delete" or "leave").
    QStringList tileNames() const;
    SharedLedgerActionTile* tile(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void maybeSchedulePop(const SharedLedgerAccess& access);
    void popIfOnTop();
    void showBody(Body body, QWidget* page);
    QWidget* groupBody(const SharedLedgerGroup& group);
    QWidget* errorView();
    void push(const QString& location);
    void exportGroup(const SharedLedgerGroup& group);

    ProviderContainer& _container;
    QString _groupId;
    PageHeader* _header;
    QVBoxLayout* _outer;
    QWidget* _page = nullptr;
    Body _body = Body::none;
    bool _popScheduled = false;
    bool _popWhenShown = false;
    bool _exporting = false;
};

}  // namespace quillet
