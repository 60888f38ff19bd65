#pragma once

#include "widgets/kept_text_layout.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

namespace quillet {

// One line of a number card painted as one widget: texts from the left,
// each in its own font and colour, and from `stretchAt` on, the rest pushed
// to the right edge (a box layout with a stretch, without a label per text).
// Each text keeps a name (what tests and the bench ask for); the texts
// joined are the accessible name.
class AiReportPaintedRow : public QWidget {
    Q_OBJECT
public:
    struct Text {
        QString text;
        QFont font;
        QColor colour;
        QString name;
    };

    AiReportPaintedRow(QList<Text> texts, int stretchAt, int spacing, QWidget* parent = nullptr);

    const QList<Text>& texts() const { return _texts; }
    // Where each text is drawn, in the row's coordinates.
    QList<QRect> textRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Text> _texts;
    QList<KeptTextLayout> _layouts;  // measured once, painted from
    QList<int> _widths;
    int _stretchAt;
    int _spacing;
    int _height = 0;
};

}  // namespace quillet
