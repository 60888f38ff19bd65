#pragma once

#include "widgets/kept_text_layout.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace quillet {

// One entry of the trend's legend painted as one widget: a 10-square,
// filled for this period or outlined for the previous one, and its text
// after a gap of 4. The text is the accessible name.
class AiReportLegendEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSquare = 10;

    AiReportLegendEntry(bool filled, const QColor& square, const QString& text, const QColor& textColour,
                        QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    QRect squareRect() const;
    QRect textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out in the entry's font, once per font.
    const KeptTextLayout& layout() const;

    bool _filled;
    QColor _square;
    QString _text;
    QColor _textColour;
    mutable std::optional<KeptTextLayout> _layout;
};

}  // namespace quillet
