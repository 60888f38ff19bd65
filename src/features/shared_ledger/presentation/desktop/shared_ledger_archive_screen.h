#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillet {

class DeletedSharedLedgerGroupTile;
struct DeletedSharedLedgerGroup;
class ProviderContainer;

// The deleted groups the backend keeps for 30 days, each with restore,
// export and an immediate purge. Loaded when shown and after every
// successful action or Retry; nothing is kept between visits.
class SharedLedgerArchiveScreen : public QWidget {
    Q_OBJECT
public:
    enum class Section { none, loading, error, empty, groups };

    explicit SharedLedgerArchiveScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Section section() const { return _section; }
    QList<DeletedSharedLedgerGroupTile*> tiles() const;

private:
    void render();
    void showSection(Section section, QWidget* content);
    QWidget* errorView();
    QWidget* groupsView(const QList<DeletedSharedLedgerGroup>& groups);

    ProviderContainer& _container;
    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
    Section _section = Section::none;
};

}  // namespace quillet
