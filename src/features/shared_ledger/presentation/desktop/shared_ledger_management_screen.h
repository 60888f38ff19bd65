#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_group.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QWidget>

class QVBoxLayout;

namespace quillet {

class Navigator;
class ProviderContainer;

// The home of separate ledgers: the user's groups, the way to add one and
// the archive of deleted ones; the account or setup explanation when there
// is nothing to list. A progress ring only on the first load; later loads
// keep what is shown until their value arrives.
class SharedLedgerManagementScreen : public QWidget {
    Q_OBJECT
public:
    enum class Body { none, progress, accountRequired, setupRequired, ready, loadError };

    explicit SharedLedgerManagementScreen(ProviderContainer& container, Navigator* navigator = nullptr, QWidget* parent = nullptr);

    Body body() const { return _body; }
    // Built again when the access, the account or the deleted groups change.
    void render();

private:
    Navigator* navigator() const;
    void push(const QString& location);
    void showBody(Body body, QWidget* page);
    QWidget* readyPage(const SharedLedgerAccessReady& ready);
    QWidget* setupPage();
    QWidget* accountPage();
    QWidget* loadErrorPage();
    // The archive entry, with the count when the deleted groups loaded as a non-empty list.
    QWidget* archiveEntryCard(QWidget* parent);
    QWidget* ledgerCard(const SharedLedgerGroup& group, bool owned, QWidget* parent);

    ProviderContainer& _container;
    Navigator* _navigator;
    Body _body = Body::none;
    QWidget* _page = nullptr;
    QVBoxLayout* _outer = nullptr;
};

}  // namespace quillet
