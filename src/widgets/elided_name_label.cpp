/*
 * Builds a label that keeps its whole text in the `fullText` property and shows a cut of it. An
 * event filter, owned by the label, cuts that property anew at each resize, so a widened label
 * gets back what a narrower width took.
 */
#include "widgets/elided_name_label.h"

#include <QEvent>

namespace quillet {

namespace {

// Cuts the label's full text to its width on every resize.
class NameElider : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* label = static_cast<QLabel*>(watched);
            label->setText(label->fontMetrics().elidedText(label->property("fullText").toString(), Qt::ElideRight, label->width()));
        }
        return false;
    }
};

}  // namespace

QLabel* elidedNameLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(40);
    // Ignored lets a layout go below the text's width, down to the 40 above.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setProperty("fullText", text);
    label->setText(text);
    label->installEventFilter(new NameElider(label));
    return label;
}

}  // namespace quillet
