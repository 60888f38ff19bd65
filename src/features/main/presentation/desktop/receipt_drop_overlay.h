#pragma once

#include <QWidget>

namespace quillet {

// The translucent layer over the window while files are dragged over it;
// it never takes clicks.
class ReceiptDropOverlay : public QWidget {
public:
    explicit ReceiptDropOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
