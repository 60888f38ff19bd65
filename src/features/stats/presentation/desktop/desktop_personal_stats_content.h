#pragma once

#include <QWidget>

namespace quillet {

class DesktopCategoryAnalysisPanel;
class Navigator;
class ProviderContainer;

// The personal expenses of one calendar month in the statistics tab: the
// month's category analysis. One body follows the months, so a step keeps
// its state (the compare switch, the open rows).
class DesktopPersonalStatsContent : public QWidget {
public:
    DesktopPersonalStatsContent(ProviderContainer& container, int year, int month, int reloadCounter, Navigator* navigator = nullptr,
                                QWidget* parent = nullptr);

    void setPeriod(int year, int month, int reloadCounter);
    DesktopCategoryAnalysisPanel* categoryPanel() const { return _panel; }

private:
    DesktopCategoryAnalysisPanel* _panel;
};

}  // namespace quillet
