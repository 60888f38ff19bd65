#pragma once

#include <QMainWindow>

namespace quillet {

class DesktopNavigator;
class ProviderContainer;

// The application's one top-level window. It hosts the routed main
// application (the navigator, starting at "/" with the scaffold) and
// remembers its size and position in the preferences.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Without a container the window shows a plain placeholder (start-up not
    // finished, or failed).
    explicit MainWindow(QWidget* parent = nullptr);
    MainWindow(ProviderContainer& container, QWidget* parent = nullptr);

    DesktopNavigator* navigator() const { return _navigator; }

    static inline const QString kGeometryKey = QStringLiteral("desktop_window_geometry");

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restoreWindowGeometry();
    void saveWindowGeometry();

    ProviderContainer* _container = nullptr;
    DesktopNavigator* _navigator = nullptr;
};

}  // namespace quillet
