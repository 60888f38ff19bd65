#pragma once

#include "widgets/box_decoration.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace quillet {

class AiReportPaintedRow;
class AiReportPaintedText;

// The pieces every number card of the AI report is made of: the rounded
// frame, its title, label-and-value rows, dividers and muted lines. Texts
// are plain (names come from the user's ledger) and painted by the card's
// own widgets, a row by one widget, not a label per text.
class AiReportCardFrame {
public:
    // A card named `objectName`; its column is `column(card)`.
    static QFrame* card(const QString& objectName, QWidget* parent);
    static QVBoxLayout* column(QFrame* card);

    static AiReportPaintedText* title(const QString& text, QWidget* parent);
    static AiReportPaintedText* mutedLine(const QString& text, QWidget* parent);
    static QFrame* divider(QWidget* parent);
    // A box painted with `decoration` (no style sheet of its own to parse and match).
    static QFrame* box(const BoxDecoration& decoration, QWidget* parent);

    struct Row {
        QString label;
        QString value;
        QString objectName;           // the row; its texts are named objectName + "_label", "_note", "_value"
        QString note;                 // a small grey text after the label
        std::optional<QColor> valueColour;
        bool bold = false;
    };
    static AiReportPaintedRow* row(const Row& row, QWidget* parent);

    // A text in one colour and weight, on one line.
    static AiReportPaintedText* text(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                                     QWidget* parent);
    // The font of such a text on `parent`.
    static QFont font(const QWidget* parent, int pixelSize, QFont::Weight weight);
};

}  // namespace quillet
