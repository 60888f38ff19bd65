#include "app/main_window.h"

#include "app/navigator/desktop_navigator.h"
#include "app/app_root.h"
#include "core/shell/shell_providers.h"

#include <QCloseEvent>
#include <QLabel>

namespace quillet {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quillet"));
    auto* placeholder = new QLabel(QStringLiteral("Quillet"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1280, 800);
}

MainWindow::MainWindow(ProviderContainer& container, QWidget* parent) : QMainWindow(parent), _container(&container) {
    setWindowTitle(QStringLiteral("Quillet"));
    setMinimumSize(800, 600);
    _root = new AppRoot(container, this);
    connect(_root, &AppRoot::navigatorCreated, this, &MainWindow::navigatorCreated);
    setCentralWidget(_root);
    resize(1280, 800);
    restoreWindowGeometry();
}

DesktopNavigator* MainWindow::navigator() const { return _root ? _root->navigator() : nullptr; }

void MainWindow::restoreWindowGeometry() {
    try {
        const auto stored = _container->read(sharedPreferencesProvider)->getString(kGeometryKey);
        if (stored) restoreGeometry(QByteArray::fromBase64(stored->toLatin1()));
    } catch (const std::exception&) {
        // No preferences store installed (a test): keep the default size.
    }
}

void MainWindow::saveWindowGeometry() {
    if (!_container) return;
    try {
        _container->read(sharedPreferencesProvider)->setString(kGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception&) {
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveWindowGeometry();
    QMainWindow::closeEvent(event);
}

}  // namespace quillet
