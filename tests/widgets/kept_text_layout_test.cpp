#include "widgets/kept_text_layout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillet {
namespace {

QImage keptTextCanvas() {
    QImage canvas(QSize(360, 120), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    return canvas;
}

// Whether the kept layout paints into `rect` the pixels QPainter::drawText
// paints there with `flags` (centred vertically).
bool paintsAsThePainter(const KeptTextLayout& kept, const QString& text, const QFont& font, const QRect& rect, int flags) {
    QImage ours = keptTextCanvas();
    QImage theirs = keptTextCanvas();
    {
        QPainter painter(&ours);
        painter.setPen(QColor(0x33, 0x44, 0x55));
        kept.paint(painter, rect);
    }
    {
        QPainter painter(&theirs);
        painter.setPen(QColor(0x33, 0x44, 0x55));
        painter.setFont(font);
        painter.drawText(rect, flags | Qt::AlignVCenter, text);
    }
    return ours == theirs;
}

// Measured and painted from the kept layout, a text matches what
// QFontMetrics measures and QPainter::drawText paints, pixel for pixel:
// in each script the sheet shows, bold and small, wrapped or not, and in
// the rects a painted widget gives (its own size, a taller one, one that
// clips it), and for the texts drawn by QPainter itself.
TEST(KeptTextLayoutTest, MeasuresAndPaintsAsThePainterDoes) {
    struct Case {
        const char* name;
        QString text;
        int pixelSize;
        QFont::Weight weight;
        int wrapWidth;
    };
    const Case cases[] = {
        {"korean amount", QStringLiteral("1,234,567원"), 14, QFont::DemiBold, KeptTextLayout::kNoWrap},
        {"japanese label", QStringLiteral("前サイクルの同じ期間"), 13, QFont::Normal, KeptTextLayout::kNoWrap},
        {"english bold", QStringLiteral("Same span last cycle"), 15, QFont::Bold, KeptTextLayout::kNoWrap},
        {"small note", QStringLiteral("(3 items) · 12월 31일"), 11, QFont::Normal, KeptTextLayout::kNoWrap},
        {"wrapped", QStringLiteral("Scheduled expenses that fall before the cycle ends are counted here."), 12,
         QFont::Normal, 150},
        {"wrapped korean", QStringLiteral("남은 기간에 예정된 지출을 빼고 하루에 쓸 수 있는 금액이에요."), 12, QFont::Normal, 140},
        {"leading space", QStringLiteral("  indented"), 13, QFont::Normal, KeptTextLayout::kNoWrap},
        {"trailing space", QStringLiteral("ends with a space "), 13, QFont::Normal, KeptTextLayout::kNoWrap},
        {"tab", QStringLiteral("a\tb"), 13, QFont::Normal, KeptTextLayout::kNoWrap},
        {"line break", QStringLiteral("first\nsecond"), 13, QFont::Normal, KeptTextLayout::kNoWrap},
        {"right to left", QStringLiteral("מזון 120"), 13, QFont::Normal, KeptTextLayout::kNoWrap},
        {"empty", QString(), 13, QFont::Normal, KeptTextLayout::kNoWrap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font;
        font.setPixelSize(c.pixelSize);
        font.setWeight(c.weight);
        const KeptTextLayout kept(c.text, font, c.wrapWidth);
        const int flags = Qt::AlignLeft | (c.wrapWidth == KeptTextLayout::kNoWrap ? 0 : Qt::TextWordWrap);
        const int room = c.wrapWidth == KeptTextLayout::kNoWrap ? 2000 : c.wrapWidth;
        const QSize measured = QFontMetrics(font).boundingRect(QRect(0, 0, room, 2000), flags, c.text).size();
        EXPECT_EQ(kept.size(), measured);

        const QSize own(c.wrapWidth == KeptTextLayout::kNoWrap ? measured.width() : c.wrapWidth, measured.height());
        const QRect rects[] = {QRect(QPoint(7, 5), own), QRect(QPoint(3, 9), own + QSize(20, 15)),
                               QRect(QPoint(5, 4), own - QSize(0, std::min(6, own.height())))};
        for (const QRect& rect : rects) {
            SCOPED_TRACE(testing::Message() << "rect " << rect.width() << "x" << rect.height());
            EXPECT_TRUE(paintsAsThePainter(kept, c.text, font, rect, flags));
        }
    }
}

// Broken again at other widths, the layout measures and paints as the
// painter does at each of them (one line included), and a copy made before
// keeps the width it was laid out at.
TEST(KeptTextLayoutTest, WrappedAgainAtEachWidthAsThePainterDoes) {
    const QString texts[] = {QStringLiteral("남은 기간에 예정된 지출을 빼고 하루에 쓸 수 있는 금액이에요."),
                             QStringLiteral("Scheduled expenses that fall before the cycle ends are counted here."),
                             QStringLiteral("ends with a space ")};
    QFont font;
    font.setPixelSize(13);
    const auto measuresAndPaintsAt = [&](const KeptTextLayout& kept, const QString& text, int width) {
        const int flags = Qt::AlignLeft | (width == KeptTextLayout::kNoWrap ? 0 : Qt::TextWordWrap);
        const QSize measured =
            QFontMetrics(font).boundingRect(QRect(0, 0, width == KeptTextLayout::kNoWrap ? 2000 : width, 2000), flags, text).size();
        EXPECT_EQ(kept.size(), measured);
        const QRect rect(QPoint(4, 6), QSize(width == KeptTextLayout::kNoWrap ? measured.width() : width, measured.height() + 4));
        EXPECT_TRUE(paintsAsThePainter(kept, text, font, rect, flags));
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        KeptTextLayout kept(text, font, 150);
        const KeptTextLayout copy = kept;
        for (const int width : {90, 0, 300, KeptTextLayout::kNoWrap, 150, 240}) {
            SCOPED_TRACE(width);
            kept.wrapAt(width);
            EXPECT_EQ(kept.wrapWidth(), width);
            measuresAndPaintsAt(kept, text, width);
        }
        measuresAndPaintsAt(copy, text, 150);
    }
}

}  // namespace
}  // namespace quillet
