#pragma once

#include "l10n/app_language.h"

#include <QString>

#include <array>
#include <optional>

namespace quillet {

// The sidebar tabs; the value is the tab index.
enum class DesktopNavTab { dashboard = 0, calendar = 1, expense = 2, stats = 3, budgetReport = 4, more = 5 };

inline constexpr int kDesktopNavTabCount = 6;

QString desktopNavTabName(DesktopNavTab tab);  // "DesktopNavTab.dashboard"
std::optional<DesktopNavTab> desktopNavTabAt(int index);

// The analytics screen name of a tab ("tab_dashboard", ...; "tab_unknown" for none).
QString desktopNavScreenName(std::optional<DesktopNavTab> tab);

// The labels of the six sidebar destinations, in tab order.
struct DesktopNavDestination {
    DesktopNavTab tab;
    Texts3 label;
    QString iconName;          // unselected
    QString selectedIconName;  // selected
};
const std::array<DesktopNavDestination, kDesktopNavTabCount>& desktopNavDestinations();

}  // namespace quillet
