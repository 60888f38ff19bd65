#pragma once

#include <QWidget>

#include <optional>

namespace quillet {

class CategoryManagementFab;
class EntryTypeTabBar;
class ProviderContainer;
class SharedLedgerPinnedPage;

// "/settings/shared-ledger/category": a group's expense and income
// categories. The Expense / Income tabs switch the body; the add button
// shows only when the route's group is one of the user's groups.
class SharedCategoryManagementScreen : public QWidget {
    Q_OBJECT
public:
    SharedCategoryManagementScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent = nullptr);

    bool showsIncome() const { return _income; }
    void setShowsIncome(bool income);
    EntryTypeTabBar* tabs() const { return _tabs; }
    SharedLedgerPinnedPage* page() const { return _page; }
    // None while the group is not known.
    CategoryManagementFab* fab() const { return _fab; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool groupKnown() const;
    void renderTabs();
    void renderFab();
    void placeFab();

    ProviderContainer& _container;
    QString _groupId;  // trimmed
    bool _income = false;
    SharedLedgerPinnedPage* _page = nullptr;
    EntryTypeTabBar* _tabs = nullptr;
    CategoryManagementFab* _fab = nullptr;
    bool _fabForIncome = false;
};

}  // namespace quillet
