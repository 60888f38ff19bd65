#pragma once

#include <QWidget>

namespace quillet {

class BudgetReportScreen;
class Navigator;
class ProviderContainer;

// The sidebar's budget report tab: the personal report, embedded, at most
// 760 wide at the top centre. It logs one view event per switch to the tab.
class DesktopBudgetReportWrapper : public QWidget {
public:
    static constexpr int kTabIndex = 4;

    DesktopBudgetReportWrapper(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);

    BudgetReportScreen* screen() const { return _screen; }

private:
    BudgetReportScreen* _screen = nullptr;
};

}  // namespace quillet
