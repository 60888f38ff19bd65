#pragma once

#include "features/shared_ledger/domain/shared_ledger_group.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quillet {

class ProviderContainer;
class SharedLedgerPinnedPage;

// A route screen that finds its group in the access state itself and hands
// it to a screen of another feature: the group the route names (or, when
// asked, the selected one without a name). Until there is such a group it
// shows the header over the pinned gate, whose views say why. The screen
// is built again only for another group.
class SharedLedgerGroupRoute : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const SharedLedgerGroup& group, QWidget* parent)>;

    SharedLedgerGroupRoute(ProviderContainer& container, std::optional<QString> groupId, QString fallbackTitle, bool selectedWithoutId,
                           Builder builder, QWidget* parent = nullptr);

    // The screen built for the group; none while the fallback shows.
    QWidget* shown() const { return _shown; }
    SharedLedgerPinnedPage* fallback() const { return _fallback; }
    const QString& groupId() const { return _groupId; }

private:
    void render();
    void showPage(QWidget* page);

    ProviderContainer& _container;
    QString _groupId;  // trimmed
    QString _fallbackTitle;
    bool _selectedWithoutId;
    Builder _builder;
    QWidget* _page = nullptr;
    QWidget* _shown = nullptr;
    QString _shownGroupId;
    SharedLedgerPinnedPage* _fallback = nullptr;
};

}  // namespace quillet
