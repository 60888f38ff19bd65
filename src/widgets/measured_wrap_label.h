#pragma once

#include "widgets/kept_text_layout.h"
#include "widgets/label_text_shape.h"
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
//
// A plain text label as the narrative shows it (left aligned, no margins,
// frame, indent, buddy or selection) is also measured and painted from one
// kept layout of its text: QLabel shapes the text for each of the five
// widths its hints measure at and again at every paint. Its sizes and
// pixels are those of QLabel; any other label is measured and painted by
// QLabel itself.
class MeasuredWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredWrapLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    // The label's own hints measure its text at three widths each time
    // they are asked after a font, style or margin event.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a height depends on besides the width.
    struct Shape {
        LabelTextShape label;
        bool kept = false;  // measured on the kept layout, not by QLabel
        bool operator==(const Shape& other) const = default;
    };
    Shape currentShape() const;
    // Forgets the sizes measured when what they depend on changed.
    void checkShape() const;
    // Whether the text is measured and painted from the kept layout.
    bool keptLayoutFits() const;
    // The kept layout, wrapped at `width`.
    const KeptTextLayout& keptLayoutAt(int width) const;
    // The text's size wrapped at `width`, as QLabel measures it for that width.
    QSize keptSizeFor(int width) const;
    // QLabel's hints, measured on the kept layout where it fits.
    bool measureKeptHints() const;

    mutable Shape _shape;
    mutable MeasuredHeights _heights;
    mutable std::optional<QSize> _hint;
    mutable std::optional<QSize> _minimum;
    mutable std::optional<KeptTextLayout> _layout;  // of the shape's text and font
};

}  // namespace quillet
