#pragma once

#include <QWidget>

#include <array>

class QStackedWidget;

namespace quillet {

class Navigator;
class DesktopSidebar;
class ProviderContainer;
class ReceiptDropOverlay;
class SnackMessage;

// The main window frame at "/": the sidebar and, beside it, the six tabs,
// all built once and kept alive. It owns the keyboard shortcuts (wherever the
// focus is, while it exists), takes receipt images dropped on the window,
// and reloads a tab's data when the tab is shown after the data changed. A
// currency change rebuilds nothing: the amount widgets follow it themselves.
class DesktopScaffold : public QWidget {
    Q_OBJECT
public:
    DesktopScaffold(ProviderContainer& container, Navigator& navigator, QWidget* parent = nullptr);
    ~DesktopScaffold() override;

    // The sidebar is extended from this window width on.
    static constexpr int kExtendedSidebarMinWidth = 1200;

    int selectedTab() const;
    QWidget* tabContent(int index) const { return _tabs.at(static_cast<size_t>(index)); }
    DesktopSidebar* sidebar() const { return _sidebar; }

    // Tab selection as the sidebar and the shortcuts do it.
    void onTabSelected(int index);
    // The keyboard handler; true when the key was one of the shortcuts.
    bool handleKeyPress(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void quitRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isTopRoute() const;
    void pushExpenseAdd();
    void showSelected(int index);
    void setDragging(bool dragging);
    QWidget* makeTab(int index);

    ProviderContainer& _container;
    Navigator& _navigator;
    DesktopSidebar* _sidebar;
    QStackedWidget* _content;
    std::array<QWidget*, 6> _tabs{};
    ReceiptDropOverlay* _dropOverlay;
    SnackMessage* _snack;
    QObject* _shortcutFilter;
    int _knownVersion = 0;
    bool _dragging = false;
};

}  // namespace quillet
