#pragma once

#include <QWidget>

namespace quillet {

// Tells, while the master switch is off, that the kinds open up once it is on.
class DisabledNotice : public QWidget {
public:
    explicit DisabledNotice(QWidget* parent = nullptr);
};

}  // namespace quillet
