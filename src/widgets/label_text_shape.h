#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSizePolicy>
#include <QString>

namespace quillet {

// What a label's measured size depends on besides the width: a label that
// keeps its sizes forgets them once any of these changes.
struct LabelTextShape {
    QString text;
    QFont font;
    QMargins margins;
    int margin = 0;
    int indent = 0;
    bool wrap = false;
    Qt::TextFormat format = Qt::AutoText;
    QSizePolicy policy;
    bool operator==(const LabelTextShape& other) const = default;

    // The label's shape, with `text` in place of its own where the caller
    // measures a form of it.
    static LabelTextShape of(const QLabel& label, QString text) {
        return LabelTextShape{std::move(text),      label.font(),       label.contentsMargins(), label.margin(),
                              label.indent(),       label.wordWrap(),   label.textFormat(),      label.sizePolicy()};
    }
};

}  // namespace quillet
