/*
 * Shows a spinner for a moment and passes the user on to the More tab. The constructor only queues
 * openMoreTab(), which selects the tab and then goes to "/".
 */
#include "features/settings/presentation/desktop/desktop_settings_screen.h"

#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "features/main/presentation/desktop_nav_tab.h"
#include "widgets/progress_spinner.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

DesktopSettingsScreen::DesktopSettingsScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopSettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* spinner = new ProgressSpinner(36, this);
    spinner->setObjectName(QStringLiteral("settings_redirect_progress"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // After the first frame: switching pages while the router still builds
    // this one would pull it from under the router.
    QPointer<DesktopSettingsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->openMoreTab();
    });
}

void DesktopSettingsScreen::openMoreTab() {
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    // A page hidden by the time the timer fires no longer redirects, so it cannot pull the user
    // away from another page. The timer fires once, with no second try.
    if (!isVisible() || !navigator) return;
    // Set before the route changes, so More is already selected when "/" opens.
    _container.setState(selectedTabIndexProvider, static_cast<int>(DesktopNavTab::more));
    navigator->go(QStringLiteral("/"));
}

}  // namespace quillet
