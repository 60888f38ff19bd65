#pragma once

#include "features/app_update/domain/app_update_config.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quillet {

class ProviderContainer;

// Takes the whole window while this version must be replaced: nothing leads
// back to the application. "Update Now" opens the download page and keeps
// the screen; "Exit App" closes the application.
class ForceUpdateScreen : public QWidget {
public:
    ForceUpdateScreen(ProviderContainer& container, const AppUpdateConfig& config, QWidget* parent = nullptr);

    // What "Exit App" does; quits the application unless a test replaces it.
    std::function<void()> exitApplication;

    QLabel* title() const { return _title; }
    QLabel* message() const { return _message; }
    QPushButton* updateButton() const { return _update; }
    QPushButton* exitButton() const { return _exit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void openStore();

    ProviderContainer& _container;
    AppUpdateConfig _config;
    QLabel* _title = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _update = nullptr;
    QPushButton* _exit = nullptr;
};

}  // namespace quillet
