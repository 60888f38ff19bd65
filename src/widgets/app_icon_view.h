#pragma once

#include <QWidget>

namespace quillet {

// The application's icon, square, with rounded corners.
class AppIconView : public QWidget {
public:
    AppIconView(int size, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
