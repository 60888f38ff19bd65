#pragma once

#include <QWidget>

namespace quillet {

// What the window shows when start-up failed: one line, "앱 초기화 실패: "
// and the error, in the middle. Nothing else works; the user can only close
// the window.
class StartupFailureScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartupFailureScreen(const QString& error, QWidget* parent = nullptr);

    QString message() const;
};

}  // namespace quillet
