/*
 * Holds the fixed facts about the six sidebar tabs: their names, analytics screen names, labels
 * and icons. The enum value ties them together, as it is the tab index and also the position in
 * the name table. A new tab therefore needs an entry in each table and a new count.
 */
#include "features/main/presentation/desktop_nav_tab.h"

#include <array>

namespace quillet {

// The table is indexed by the enum value without a range check, so its order must match the enum:
// stats is 3 and gives "DesktopNavTab.stats". An int from outside should go through
// desktopNavTabAt first.
QString desktopNavTabName(DesktopNavTab tab) {
    static const char* const names[] = {"dashboard", "calendar", "expense", "stats", "budgetReport", "more"};
    return QStringLiteral("DesktopNavTab.") + QString::fromLatin1(names[static_cast<int>(tab)]);
}

// The range check comes before the cast: 5 gives more, while -1 and 6 give nothing.
std::optional<DesktopNavTab> desktopNavTabAt(int index) {
    if (index < 0 || index >= kDesktopNavTabCount) return std::nullopt;
    return static_cast<DesktopNavTab>(index);
}

QString desktopNavScreenName(std::optional<DesktopNavTab> tab) {
    if (!tab) return QStringLiteral("tab_unknown");
    switch (*tab) {
        case DesktopNavTab::dashboard: return QStringLiteral("tab_dashboard");
        case DesktopNavTab::calendar: return QStringLiteral("tab_calendar");
        case DesktopNavTab::expense: return QStringLiteral("tab_expense");
        case DesktopNavTab::stats: return QStringLiteral("tab_stats");
        case DesktopNavTab::budgetReport: return QStringLiteral("tab_budget_report");
        case DesktopNavTab::more: return QStringLiteral("tab_more");
    }
    // Reached only by a value that is not one of the enumerators; each named tab returns inside
    // the switch.
    return QStringLiteral("tab_unknown");
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It holds all three languages, which leaves the choice of language to the reader of
// the label.
const std::array<DesktopNavDestination, kDesktopNavTabCount>& desktopNavDestinations() {
    // The icon font has no outlined set; an unselected tab shows the same
    // glyph in the muted colour where no outlined twin exists.
    static const std::array<DesktopNavDestination, kDesktopNavTabCount> destinations{{
        {DesktopNavTab::dashboard, {QStringLiteral("대시보드"), QStringLiteral("ダッシュボード"), QStringLiteral("Dashboard")},
         QStringLiteral("home"), QStringLiteral("home")},
        {DesktopNavTab::calendar, {QStringLiteral("캘린더"), QStringLiteral("カレンダー"), QStringLiteral("Calendar")},
         QStringLiteral("calendar_today"), QStringLiteral("calendar_month")},
        {DesktopNavTab::expense, {QStringLiteral("내역"), QStringLiteral("履歴"), QStringLiteral("History")},
         QStringLiteral("list"), QStringLiteral("list")},
        {DesktopNavTab::stats, {QStringLiteral("통계"), QStringLiteral("統計"), QStringLiteral("Statistics")},
         QStringLiteral("bar_chart"), QStringLiteral("bar_chart")},
        {DesktopNavTab::budgetReport, {QStringLiteral("예산 리포트"), QStringLiteral("予算レポート"), QStringLiteral("Budget Report")},
         QStringLiteral("account_balance_wallet"), QStringLiteral("account_balance_wallet")},
        {DesktopNavTab::more, {QStringLiteral("더보기"), QStringLiteral("その他"), QStringLiteral("More")},
         QStringLiteral("more_horiz"), QStringLiteral("more_horiz")},
    }};
    return destinations;
}

}  // namespace quillet
