#pragma once

#include <QWidget>

#include <array>

class QVariantAnimation;

class QLabel;
class QPushButton;
class QToolButton;
class QMenu;

namespace quillet {

class DesktopNavButton;
class DesktopUpdateButton;
class ProviderContainer;
class SessionTimerWidget;
class ShellSyncControl;

// The left sidebar: logo, the six destinations, and at the bottom the add
// menu, the sync button, the session timer and the version. Extended, it
// shows labels; collapsed, icons only.
class DesktopSidebar : public QWidget {
    Q_OBJECT
public:
    DesktopSidebar(ProviderContainer& container, std::shared_ptr<ShellSyncControl> sync, QWidget* parent = nullptr);

    void setSelectedTab(int index);
    void setExtended(bool extended);
    bool isExtended() const { return _extended; }
    QMenu* addMenu() const { return _addMenu; }

    static constexpr int kExtendedWidth = 220;
    static constexpr int kCollapsedWidth = 76;

Q_SIGNALS:
    void tabClicked(int index);
    void addManualRequested();
    void addReceiptRequested();
    void addBulkRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshSync();
    void paintSyncIcon(qreal degrees);

    std::shared_ptr<ShellSyncControl> _sync;
    std::array<DesktopNavButton*, 6> _tabs{};
    QLabel* _logoName;
    QToolButton* _addButton;
    QMenu* _addMenu;
    QPushButton* _syncButton;
    QVariantAnimation* _syncSpin;
    SessionTimerWidget* _sessionTimer;
    DesktopUpdateButton* _version;
    bool _extended = true;
};

}  // namespace quillet
