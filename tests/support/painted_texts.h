#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QWidget;

namespace quillet::test {

// One piece of text as it reached the paint engine, where it was drawn.
struct PaintedText {
    QString text;
    QPointF at;  // baseline start in the root widget's coordinates
};

// Every piece of text that `root` and its visible children paint: labels,
// buttons, item-view rows and whatever custom widgets draw with QPainter.
// The widgets render onto a paint engine that keeps the text items and draws
// nothing, so nothing is missed for being painted rather than held in a
// property. The contents of scroll areas are rendered whole, also the part
// scrolled out of view.
QList<PaintedText> paintedTexts(QWidget& root);

// The painted texts that show Korean outside the user's own data: each run of
// Hangul in them must lie within one of `userData` (category names, stores,
// memos as stored), else the text is listed.
QStringList koreanOutsideUserData(const QList<PaintedText>& texts, const QStringList& userData);

// The same for what `root` paints, with where it was painted.
QStringList koreanOutsideUserData(QWidget& root, const QStringList& userData);

}  // namespace quillet::test
