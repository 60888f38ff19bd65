#pragma once

#include <QWidget>

class QBoxLayout;
class QScrollArea;

namespace quillet {

class BudgetOverviewPanel;
class CategoryPiePanel;
class Navigator;
class ProviderContainer;

// The first sidebar tab: one scrolling page about today's budget and the
// current cycle of the personal ledger. Each card listens to its own data
// and repaints only when that changes; resizing only lays them out again.
class DesktopDashboardWrapper : public QWidget {
public:
    // At this width and wider the budget overview and the category card
    // stand side by side.
    static constexpr int kSideBySideMinWidth = 800;

    DesktopDashboardWrapper(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);

    bool isTopRowSideBySide() const;
    // The width the cards get: the page's inside the scroll bar and margins.
    int availableWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeTopRow();

    QScrollArea* _scroll = nullptr;
    QWidget* _topRow = nullptr;
    QBoxLayout* _topRowLayout = nullptr;
    BudgetOverviewPanel* _overview = nullptr;
    CategoryPiePanel* _categories = nullptr;
};

}  // namespace quillet
