/*
 * Puts the child in a layout without margins, which also makes it a child of this widget.
 */
#include "widgets/single_child_frame.h"

#include <QVBoxLayout>

namespace quillet {

SingleChildFrame::SingleChildFrame(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

}  // namespace quillet
