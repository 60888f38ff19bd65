#pragma once

#include <QWidget>

namespace quillet {

// Holds the sidebar's place for the session timer until the desktop session
// screens are built; it draws nothing.
class SessionTimerWidget : public QWidget {
public:
    explicit SessionTimerWidget(bool extended, QWidget* parent = nullptr) : QWidget(parent) {
        Q_UNUSED(extended)
        setObjectName(QStringLiteral("SessionTimerWidget"));
        setFixedHeight(0);
    }
};

}  // namespace quillet
