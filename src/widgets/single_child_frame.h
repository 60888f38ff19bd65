#pragma once

#include <QWidget>

namespace quillet {

// A widget that shows one child over its whole area: the base of the
// listeners that wrap the routed pages and add behaviour around them.
class SingleChildFrame : public QWidget {
    Q_OBJECT
public:
    explicit SingleChildFrame(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

private:
    QWidget* _child;
};

}  // namespace quillet
