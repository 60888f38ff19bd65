#pragma once

#include "widgets/kept_text_layout.h"
#include "widgets/measured_heights.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace quillet {

// One plain text of a number card, painted by the widget itself in its
// colour and font: a card holds dozens of them, and a label with a style
// sheet of its own cost each a parse and a polish. Wraps when asked to (as a
// word-wrapping label would, height for width); the text is its accessible name.
class AiReportPaintedText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QColor textColour READ colour CONSTANT)
public:
    AiReportPaintedText(const QString& text, const QColor& colour, QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    const QColor& colour() const { return _colour; }
    void setWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _wrap; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize measured(int width) const;
    // The layout painted at the widget's width, made when measuring or painting.
    const KeptTextLayout& shownLayout() const;

    QString _text;
    QColor _colour;
    bool _wrap = false;
    // A layout asks again and again; the text is measured once per font and width.
    mutable std::optional<QSize> _line;
    mutable MeasuredHeights _heights;
    mutable QFont _measuredFont;  // what the sizes above were measured in
    mutable std::optional<KeptTextLayout> _layout;  // the last one laid out
};

}  // namespace quillet
