#pragma once

#include <QWidget>

namespace quillet {

// The red dot that marks something new, for the top right corner of a tile.
class NewBadgeDot : public QWidget {
    Q_OBJECT

public:
    explicit NewBadgeDot(QWidget* parent = nullptr);
    static constexpr int kDiameter = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
