#pragma once

#include "widgets/measured_heights.h"

#include <QFont>
#include <QLabel>
#include <QMargins>

#include <optional>

namespace quillet {

// A word-wrapping label that measures its height once per width: QLabel
// lays its whole text out anew each time a layout asks. The heights of the
// last few widths and the size hints are kept until the text, the font or
// the margins change.
class MeasuredWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredWrapLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    // The label's own hints measure its text at three widths each time
    // they are asked after a font, style or margin event.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // What a height depends on besides the width.
    struct Shape {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        bool wrap = false;
        Qt::TextFormat format = Qt::AutoText;
        QSizePolicy policy;
        bool operator==(const Shape& other) const = default;
    };
    Shape currentShape() const;
    // Forgets the sizes measured when what they depend on changed.
    void checkShape() const;

    mutable Shape _shape;
    mutable MeasuredHeights _heights;
    mutable std::optional<QSize> _hint;
    mutable std::optional<QSize> _minimum;
};

}  // namespace quillet
