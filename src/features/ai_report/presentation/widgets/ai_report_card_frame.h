#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace quillet {

// The pieces every number card of the AI report is made of: the rounded
// frame, its title, label-and-value rows, dividers and muted lines. Texts
// are plain (names come from the user's ledger).
class AiReportCardFrame {
public:
    // A card named `objectName`; its column is `column(card)`.
    static QFrame* card(const QString& objectName, QWidget* parent);
    static QVBoxLayout* column(QFrame* card);

    static QLabel* title(const QString& text, QWidget* parent);
    static QLabel* mutedLine(const QString& text, QWidget* parent);
    static QFrame* divider(QWidget* parent);

    struct Row {
        QString label;
        QString value;
        QString objectName;           // the row; its value label is objectName + "_value"
        QString note;                 // a small grey text after the label
        std::optional<QColor> valueColour;
        bool bold = false;
    };
    static QWidget* row(const Row& row, QWidget* parent);

    // A label in one colour and weight, on one line; the colour is kept as
    // its "textColour" property.
    static QLabel* text(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent);
};

}  // namespace quillet
