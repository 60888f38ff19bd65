#pragma once

#include <QMainWindow>

namespace quillet {

class DesktopNavigator;
class ProviderContainer;
class AppRoot;

// The application's one top-level window. It hosts the root object (the
// login gate or the routed main application) and remembers its size and
// position in the preferences.
class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_MOC_INCLUDE("app/navigator/desktop_navigator.h")
public:
    // Without a container the window shows a plain placeholder.
    explicit MainWindow(QWidget* parent = nullptr);
    MainWindow(ProviderContainer& container, QWidget* parent = nullptr);

    AppRoot* root() const { return _root; }
    // The main application's navigator; null while the login gate shows.
    DesktopNavigator* navigator() const;

    static inline const QString kGeometryKey = QStringLiteral("desktop_window_geometry");

Q_SIGNALS:
    void navigatorCreated(DesktopNavigator* navigator);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restoreWindowGeometry();
    void saveWindowGeometry();
    void keepMinimumSize();

    ProviderContainer* _container = nullptr;
    AppRoot* _root = nullptr;  // a child of the window
};

}  // namespace quillet
