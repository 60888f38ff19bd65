#pragma once

#include <QMainWindow>

namespace quillet {

// The application's one top-level window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace quillet
