#pragma once

#include "features/main/presentation/desktop_nav_tab.h"
#include "platform/state/provider_container.h"

#include <QMap>

#include <functional>
#include <vector>

namespace quillet {

// What reloads a tab's data: each tab has a list of hooks that send intents
// or invalidate providers. The hooks only start reloads; the reloading runs
// in the objects they touch.
class DesktopTabRefreshHooks {
public:
    using Hook = std::function<void(ProviderContainer&)>;

    DesktopTabRefreshHooks();  // with the hooks of the screens that exist
    void add(DesktopNavTab tab, Hook hook) { _hooks[static_cast<int>(tab)].push_back(std::move(hook)); }
    void run(DesktopNavTab tab, ProviderContainer& container) const;

private:
    std::array<std::vector<Hook>, kDesktopNavTabCount> _hooks;
};

inline const Provider<DesktopTabRefreshHooks> desktopTabRefreshHooksProvider{
    [](Ref&) { return std::make_shared<DesktopTabRefreshHooks>(); }, QStringLiteral("desktopTabRefreshHooksProvider")};

// The data version each tab was last refreshed at (a missing tab counts as 0).
// It belongs to the container, so the bookkeeping survives a rebuilt scaffold.
inline const StateProvider<QMap<int, int>> lastRefreshedVersionProvider{QMap<int, int>{},
                                                                        QStringLiteral("_lastRefreshedVersionProvider")};

// Runs the tab's hooks when its data is older than the current data version,
// and records the version. True when it refreshed.
bool refreshDesktopTabIfNeeded(ProviderContainer& container, int tabIndex);

}  // namespace quillet
