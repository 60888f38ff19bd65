#pragma once

#include "features/stats/presentation/weekly_summary_ui_state.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;
class WeeklyBarChart;
class WeeklySummaryViewModel;

// The routed page of one week's spending ("/stats/weekly"): arrows to the
// weeks before and after, the total against the week before, a bar per day,
// the top categories and, when a day's bar is tapped, a sheet with that
// day's expenses. It renders the weekly summary view model's state and sends
// it the controls' intents; the only state of its own is whether the day
// sheet is open, so that a new state never opens a second one over it.
class DesktopWeeklySummaryScreen : public QWidget {
public:
    explicit DesktopWeeklySummaryScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopWeeklySummaryScreen() override;

    WeeklySummaryViewModel& viewModel() const { return *_viewModel; }
    bool daySheetOpen() const { return _daySheetOpen; }

    // Of the loaded layout; none in the other states.
    WeeklyBarChart* chart() const { return _chart; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QWidget* weekLabelButton() const { return _weekLabel; }

private:
    void adopt(std::shared_ptr<WeeklySummaryViewModel> viewModel);
    void onStateChanged();
    void render();
    QWidget* buildLoaded(const WeeklySummaryLoaded& loaded);
    QWidget* buildWeekHeader(const WeeklySummaryLoaded& loaded, QWidget* parent);
    QWidget* buildHint(QWidget* parent);
    QCoro::Task<void> showDailyBottomSheet(WeeklySummaryLoaded loaded);

    ProviderContainer& _container;
    std::shared_ptr<WeeklySummaryViewModel> _viewModel;
    QWidget* _body = nullptr;
    WeeklyBarChart* _chart = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
    QWidget* _weekLabel = nullptr;
    bool _daySheetOpen = false;
};

}  // namespace quillet
