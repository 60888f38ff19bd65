/*
 * Wraps the root object in a top-level window and carries its geometry from one run to the next
 * through the preferences. The container constructor sets the default size first, then applies the
 * stored geometry, then enforces the minimum. Geometry is written back only when a close event
 * arrives.
 */
#include "app/main_window.h"

#include "app/navigator/desktop_navigator.h"
#include "app/app_root.h"
#include "core/shell/shell_providers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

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
    keepMinimumSize();
}

DesktopNavigator* MainWindow::navigator() const { return _root ? _root->navigator() : nullptr; }

void MainWindow::restoreWindowGeometry() {
    try {
        const auto stored = _container->read(sharedPreferencesProvider)->getString(kGeometryKey);
        // The stored value is the base64 text of saveGeometry(); with no entry the 1280x800 set
        // before stays.
        if (stored) restoreGeometry(QByteArray::fromBase64(stored->toLatin1()));
    } catch (const std::exception&) {
        // No preferences store installed (a test): keep the default size.
    }
}

void MainWindow::saveWindowGeometry() {
    // The placeholder window has no container, yet its close event comes through here too.
    if (!_container) return;
    try {
        _container->read(sharedPreferencesProvider)->setString(kGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception&) {
    }
}

void MainWindow::keepMinimumSize() {
    // Takes the larger value per dimension: 700x900 against the 800x600 minimum becomes 800x900.
    const QSize bounded = size().expandedTo(minimumSize());
    if (bounded != size()) resize(bounded);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Without a window manager nobody enforces the size hints: a resize
    // below the minimum is undone on the next turn.
    if (width() < minimumWidth() || height() < minimumHeight()) {
        QTimer::singleShot(0, this, &MainWindow::keepMinimumSize);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape with the focus nowhere on a page reaches the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The navigator is null behind the login gate. handleEscape() returns true even when a pop
        // guard keeps the page open, so the key is consumed then too; with only the root page left
        // it falls through to QMainWindow.
        if (DesktopNavigator* routed = navigator(); routed && routed->handleEscape()) {
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveWindowGeometry();
    QMainWindow::closeEvent(event);
}

}  // namespace quillet
