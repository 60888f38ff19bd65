#pragma once

#include "features/app_update/domain/update_check_result.h"
#include "platform/state/provider_container.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace quillet {

// The sidebar's version line: "v" + this version, or, when a newer desktop
// version exists, a button (an icon with the badge "N" when the sidebar is
// collapsed) that opens the desktop update dialog. Empty while the status
// loads and on an error.
class DesktopUpdateButton : public QWidget {
public:
    DesktopUpdateButton(ProviderContainer& container, QWidget* parent = nullptr);

    void setExtended(bool extended);

    QLabel* versionLabel() const { return _version; }
    QPushButton* expandedButton() const { return _expanded; }
    QToolButton* compactButton() const { return _compact; }

private:
    void render();
    void openDialog();

    ProviderContainer& _container;
    Subscription _subscription;
    bool _extended = true;
    QStackedLayout* _stack = nullptr;
    QLabel* _version = nullptr;
    QPushButton* _expanded = nullptr;
    QToolButton* _compact = nullptr;
};

}  // namespace quillet
