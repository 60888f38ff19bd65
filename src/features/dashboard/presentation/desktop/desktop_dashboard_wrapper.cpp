/*
 * Builds the home page inside a scroll area and rearranges its top row as the width changes. The
 * constructor creates the panels from top to bottom and hands each the provider container, after
 * which they run on their own. Later work starts in resizeEvent: arrangeTopRow compares the
 * available width with the threshold and turns the top row's layout only when the arrangement has
 * to change.
 */
#include "features/dashboard/presentation/desktop/desktop_dashboard_wrapper.h"

#include "features/dashboard/presentation/desktop/budget_overview_panel.h"
#include "features/dashboard/presentation/desktop/budget_status_panels.h"
#include "features/dashboard/presentation/desktop/category_pie_panel.h"
#include "features/dashboard/presentation/desktop/cycle_heatmap_panel.h"
#include "features/dashboard/presentation/desktop/cycle_recent_expenses_panel.h"
#include "features/dashboard/presentation/desktop/dashboard_announcement_banner.h"
#include "features/dashboard/presentation/desktop/monthly_flow_summary_row.h"
#include "features/dashboard/presentation/desktop/today_spending_chips.h"
#include "l10n/interface_date.h"
#include "platform/clock/clock.h"
#include "widgets/plain_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace quillet {

namespace {

constexpr int kPageMargin = 24;
constexpr int kGap = 16;

}  // namespace

DesktopDashboardWrapper::DesktopDashboardWrapper(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("desktop_dashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("desktop_dashboard_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so the cards reflow and nothing scrolls sideways.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // scrollable even when it fits
    outer->addWidget(_scroll);

    auto* page = new QWidget(_scroll);
    page->setObjectName(QStringLiteral("desktop_dashboard_page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->setSpacing(0);

    const QDate today = Clock::current().today();
    QLabel* date = mutedLabel(
        formatInterfaceDate(
            today, {QStringLiteral("yyyy년 M월 d일"), QStringLiteral("yyyy年M月d日"), QStringLiteral("MMMM d, yyyy")}),
        QStringLiteral("dashboard_date_line"), page);
    date->setAlignment(Qt::AlignRight);
    column->addWidget(date);
    column->addSpacing(20);
    // No spacing follows: the banner carries its own bottom margin of 16, so a hidden banner
    // leaves no gap.
    column->addWidget(new DashboardAnnouncementBanner(container, page));

    _topRow = new QWidget(page);
    _topRow->setObjectName(QStringLiteral("dashboard_top_row"));
    _topRowLayout = new QBoxLayout(QBoxLayout::LeftToRight, _topRow);
    _topRowLayout->setContentsMargins(0, 0, 0, 0);
    _topRowLayout->setSpacing(kGap);
    _overview = new BudgetOverviewPanel(container, _topRow);
    _categories = new CategoryPiePanel(container, _topRow);
    // Stretches of 1 and 2 share the width left by the gap: of 1000, 984 remain, about 328 for the
    // overview and 656 for the categories, if their minimum sizes allow. arrangeTopRow restores
    // the same values.
    _topRowLayout->addWidget(_overview, 1, Qt::AlignTop);
    _topRowLayout->addWidget(_categories, 2, Qt::AlignTop);
    column->addWidget(_topRow);

    column->addWidget(new BudgetStatusPanels(container, page));
    column->addSpacing(kGap);
    column->addWidget(new TodaySpendingChips(container, page));
    column->addSpacing(kGap);
    column->addWidget(new MonthlyFlowSummaryRow(container, page));
    column->addWidget(new CycleHeatmapPanel(container, navigator, page));
    column->addSpacing(kGap);
    column->addWidget(new CycleRecentExpensesPanel(container, navigator, page));
    column->addSpacing(40);
    // Takes the height left over when the page is shorter than the viewport, so the panels stay
    // packed at the top.
    column->addStretch(1);
    _scroll->setWidget(page);
}

int DesktopDashboardWrapper::availableWidth() const {
    // The scroll bar is always on, so its width is always taken off. With a bar of 16, a wrapper
    // 864 wide leaves 864 - 16 - 48 = 800, just enough for side by side.
    return width() - _scroll->verticalScrollBar()->sizeHint().width() - 2 * kPageMargin;
}

bool DesktopDashboardWrapper::isTopRowSideBySide() const {
    // The layout's direction is the only record of the arrangement, so no separate flag can drift
    // from it.
    return _topRowLayout->direction() == QBoxLayout::LeftToRight;
}

void DesktopDashboardWrapper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeTopRow();
}

void DesktopDashboardWrapper::arrangeTopRow() {
    const int available = availableWidth();
    const bool sideBySide = available >= kSideBySideMinWidth;
    // Most resizes do not cross the threshold and end here. The layout starts out side by side, so
    // a first resize at 800 or more changes nothing.
    if (sideBySide == isTopRowSideBySide()) return;
    _topRowLayout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, each takes the full width and its own height.
    _topRowLayout->setStretch(0, sideBySide ? 1 : 0);
    // Items 0 and 1 are the overview and the categories, in the order the constructor added them.
    // A widget inserted before them would shift these indexes.
    _topRowLayout->setStretch(1, sideBySide ? 2 : 0);
    // Side by side, top alignment lets each card keep its own height instead of growing to the
    // taller one. An empty alignment lets a card fill its cell, which gives it the full width when
    // stacked.
    const Qt::Alignment alignment = sideBySide ? Qt::AlignTop : Qt::Alignment();
    _topRowLayout->setAlignment(_overview, alignment);
    _topRowLayout->setAlignment(_categories, alignment);
}

}  // namespace quillet
