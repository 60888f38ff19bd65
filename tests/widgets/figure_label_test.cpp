#include "widgets/figure_label.h"

#include "widgets/plain_label.h"

#include <QFont>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Dressed as a key-figure tile's value: one bold line whose width the layout ignores.
void dressAsTileValue(QLabel& label, QSizePolicy::Policy horizontal) {
    dressPlainLabel(label, QStringLiteral("stats_kpi_value"), 16, QFont::Bold);
    label.setWordWrap(false);
    label.setSizePolicy(horizontal, QSizePolicy::Preferred);
}

// After each new figure the label is as high as a plain QLabel with that
// text, a figure of another form or in other faces included ("83" is lower
// than "+843,022원", whose last glyph comes from a fallback face); with a
// width the layout asks for, every hint is the plain label's.
TEST(FigureLabelTest, EachFigureIsAsHighAsAPlainLabelsAndWholeWhereItsWidthCounts) {
    const QStringList figures = {QStringLiteral("98"),
                                 QStringLiteral("99"),
                                 QStringLiteral("100"),
                                 QStringLiteral("+14,596,318원"),
                                 QStringLiteral("+14,597,318원"),
                                 QStringLiteral("+19,999,999원"),
                                 QStringLiteral("83"),
                                 QStringLiteral("+843,022원"),
                                 QStringLiteral("-10,994,564円"),
                                 QStringLiteral("-10,993,564円"),
                                 QStringLiteral("+14,59…"),
                                 QStringLiteral("$1,234.50"),
                                 QStringLiteral("$1,234.57")};
    for (const QSizePolicy::Policy horizontal : {QSizePolicy::Ignored, QSizePolicy::Preferred}) {
        FigureLabel figure(figures.first());
        QLabel plain(figures.first());
        dressAsTileValue(figure, horizontal);
        dressAsTileValue(plain, horizontal);
        for (const QString& text : figures) {
            SCOPED_TRACE(text.toStdString() + (horizontal == QSizePolicy::Ignored ? " ignored width" : " preferred width"));
            figure.setText(text);
            plain.setText(text);
            EXPECT_EQ(figure.sizeHint().height(), plain.sizeHint().height());
            EXPECT_EQ(figure.minimumSizeHint().height(), plain.minimumSizeHint().height());
            if (horizontal != QSizePolicy::Ignored) {
                EXPECT_EQ(figure.sizeHint(), plain.sizeHint());
                EXPECT_EQ(figure.minimumSizeHint(), plain.minimumSizeHint());
            }
        }
    }
}

// A new font, margins or wrapping is measured again, even for a figure of
// the same form.
TEST(FigureLabelTest, ANewFontMarginsOrWrappingIsMeasuredAgain) {
    FigureLabel figure(QStringLiteral("+14,596,318원"));
    QLabel plain(QStringLiteral("+14,596,318원"));
    dressAsTileValue(figure, QSizePolicy::Ignored);
    dressAsTileValue(plain, QSizePolicy::Ignored);
    const auto expectPlainHeights = [&] {
        EXPECT_EQ(figure.sizeHint().height(), plain.sizeHint().height());
        EXPECT_EQ(figure.minimumSizeHint().height(), plain.minimumSizeHint().height());
    };
    expectPlainHeights();
    for (QLabel* label : {static_cast<QLabel*>(&figure), &plain}) {
        QFont font = label->font();
        font.setPixelSize(30);
        label->setFont(font);
        label->setText(QStringLiteral("+14,597,318원"));
    }
    expectPlainHeights();
    for (QLabel* label : {static_cast<QLabel*>(&figure), &plain}) label->setContentsMargins(0, 6, 0, 9);
    expectPlainHeights();
    for (QLabel* label : {static_cast<QLabel*>(&figure), &plain}) {
        label->setWordWrap(true);
        label->setText(QStringLiteral("+14,598,318원"));
    }
    expectPlainHeights();
    EXPECT_EQ(figure.sizeHint(), plain.sizeHint());
}

}  // namespace
}  // namespace quillet
