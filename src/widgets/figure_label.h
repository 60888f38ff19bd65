#pragma once

#include "widgets/label_text_shape.h"
#include "widgets/tinted_text_label.h"

#include <optional>

namespace quillet {

// A one-line label of a figure ("+14,597,318원", "99") that its layout gives
// an ignored width, as the key-figure tiles place their values. A new figure
// mostly differs from the last in its digits alone, and QLabel shapes the
// whole text again to measure it. With the other characters where they were
// and every digit in the font's own face, the line is set in the same faces,
// so its height stays; the width is the layout's to give, not to ask. Such a
// text keeps the hints measured last (their width is that text's); any other
// text, a font, style or policy change is measured by QLabel again. Its
// colour may be a tint (TintedTextLabel), which a new tone changes alone.
class FigureLabel : public TintedTextLabel {
public:
    explicit FigureLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        LabelTextShape shape;  // of the text with every digit as 0
        bool keepsHeight = false;  // one plain line with an ignored width, digits in the font's face
        QSize hint;
        QSize minimum;
    };
    const Measured& measured() const;

    mutable std::optional<Measured> _measured;
};

}  // namespace quillet
