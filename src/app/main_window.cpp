#include "app/main_window.h"

#include <QLabel>

namespace quillet {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quillet"));
    auto* placeholder = new QLabel(QStringLiteral("Quillet"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1280, 800);
}

}  // namespace quillet
