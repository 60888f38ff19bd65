/*
 * Draws a photo with a shaded band of expense details along its bottom edge and encodes the result
 * as PNG. render decodes the photo upright and reduced, paints it on a canvas and calls
 * paintOverlay, which takes its geometry from layoutOverlay and then draws the shade, accent bar,
 * texts and brand. Layout and drawing both get their fonts from bandFont and use the same line
 * height, so that the measured text fits where it is painted.
 */
#include "features/expense_image/domain/expense_image_share_renderer.h"

#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "core/time/date_pattern.h"
#include "models/expense.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("ExpenseImageShare");
constexpr int kMaxSide = 2048;

QFont bandFont(qreal pixelSize, int weight) {
    QFont font;
    // "Pretendard" is not packaged here; Noto Sans CJK carries all three languages.
    font.setFamilies({QStringLiteral("Pretendard"), QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Noto Sans")});
    // Qt accepts only pixel sizes above zero, and the sizes here shrink with the picture, so a
    // tiny one is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Lays a text out within `width` on at most `maxLines` lines (line height
// 1.25); a cut text ends in "…". Gives the text as drawn and its height.
std::pair<QString, qreal> fitText(const QString& text, const QFont& font, qreal width, int maxLines) {
    const QFontMetricsF metrics(font);
    // drawShadowedText spaces its lines by the same factor; a change in one place alone would push
    // the lines out of the measured rectangle.
    const qreal lineHeight = metrics.height() * 1.25;
    // The width can be negative when the brand leaves no room, so it is raised to 0 before the
    // text is cut.
    if (maxLines <= 1) return {metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width)), lineHeight};
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up before maxLines is reached.
        if (!line.isValid()) break;
        line.setLineWidth(std::max<qreal>(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
        // Marks how far the lines got in the source text; whatever lies beyond it is what did not
        // fit.
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (consumed < text.size() && !lines.isEmpty()) {
        // The rest does not fit: the last line ends in an ellipsis.
        lines.last() = metrics.elidedText(lines.last().trimmed() + text.mid(consumed), Qt::ElideRight, width);
    }
    // An empty text still takes the height of one line.
    return {lines.join(QLatin1Char('\n')), lineHeight * std::max<qsizetype>(1, lines.size())};
}

void drawShadowedText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, qreal opacity,
                      Qt::Alignment alignment) {
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font).height() * 1.25;
    // Splits at the line breaks that fitText put in, so the wrapping is not computed a second time
    // and cannot come out differently.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A soft shadow (0x99000000, one pixel down, about six pixels of blur)
    // drawn as a few faint copies around the offset.
    static const QPointF offsets[] = {{0, 1}, {-1.5, 1}, {1.5, 1}, {0, 2.5}, {0, -0.5}};
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF line(rect.left(), rect.top() + i * lineHeight, rect.width(), lineHeight);
        for (const QPointF& offset : offsets) {
            // Each copy has an alpha of 153 / 3 = 51, or 20 percent. Where all five overlap they
            // cover 1 - 0.8^5, about 67 percent, and less towards the edges, which gives the soft
            // look.
            painter.setPen(QColor(0, 0, 0, 0x99 / 3));
            painter.drawText(line.translated(offset), alignment | Qt::AlignVCenter, lines[i]);
        }
        QColor white(Qt::white);
        white.setAlphaF(float(opacity));
        painter.setPen(white);
        // Drawn after the shadow copies so that it lies on top of them.
        painter.drawText(line, alignment | Qt::AlignVCenter, lines[i]);
    }
}

}  // namespace

ExpenseShareOverlayInfo ExpenseShareOverlayInfo::fromExpense(const Expense& expense, const QString& brandLabel,
                                                             const CurrencyFormatter& formatter,
                                                             const QString& localeName) {
    const QLocale locale(localeName);
    // The stored milliseconds are turned into local time, so the stamp follows the time zone of
    // this machine.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(expense.date);
    ExpenseShareOverlayInfo info;
    info.dateTimeText = formatDatePattern(when.date(), QStringLiteral("yyyy.MM.dd (E)"), locale) + QLatin1Char(' ') +
                        locale.toString(when.time(), QStringLiteral("HH:mm"));
    const QString store = expense.store.trimmed();
    // Set only when something is left after trimming: layoutOverlay skips an absent text, while an
    // empty one would take up a blank line.
    if (!store.isEmpty()) info.storeText = store;
    const QString memo = expense.memo.value_or(QString()).trimmed();
    if (!memo.isEmpty()) info.memoText = memo;
    info.amountText = formatter.format(roundHalfAwayFromZero(expense.amount));
    info.brandLabel = brandLabel;
    return info;
}

QSize ExpenseImageShareRenderer::outputSize(const QSize& photo) {
    const int longer = std::max(photo.width(), photo.height());
    if (longer <= kMaxSide) return photo;
    // 4032x3024 gives a scale of 2048 / 4032, about 0.508, and so 2048x1536. A smaller photo is
    // not enlarged.
    const double scale = double(kMaxSide) / longer;
    return {int(roundHalfAwayFromZero(photo.width() * scale)), int(roundHalfAwayFromZero(photo.height() * scale))};
}

// Computes the whole band without painting. Lengths are fractions of one unit U, so the band looks
// alike at each output size; the texts are measured first and placed afterwards, because the block
// is anchored at the bottom and its top depends on their total height.
ExpenseShareOverlayLayout ExpenseImageShareRenderer::layoutOverlay(const QSizeF& size, const ExpenseShareOverlayInfo& info,
                                                                   bool withIcon) {
    const qreal W = size.width();
    const qreal H = size.height();
    // U is the width, capped by the height so that the band does not swallow a wide picture:
    // 1536x2048 gives 1536, while 2048x500 gives 1.15 * 500 = 575.
    const qreal U = std::min(W, 1.15 * H);
    const qreal P = 0.05 * U;
    const qreal B = 0.011 * U;
    const qreal G = 0.032 * U;
    const qreal iconGap = 0.012 * U;
    // Without an icon its side is 0, so it does not affect the height of the brand row below.
    const qreal C = withIcon ? 0.034 * U : 0;
    const qreal L = 0.016 * U;

    ExpenseShareOverlayLayout layout;
    const QFont brandFont = bandFont(0.025 * U, 600);
    // Capped at the picture's width, to which the label is also shortened, so the brand's
    // rectangle and its text agree.
    const qreal brandWidth = std::min(W, QFontMetricsF(brandFont).horizontalAdvance(info.brandLabel));
    const auto [brandText, brandHeight] = fitText(info.brandLabel, brandFont, W, 1);
    const qreal D = std::max(brandHeight, C);

    // The room for the texts beside the brand. On a 1000x1000 picture with a 100 wide brand and an
    // icon: 1000 - 100 - 11 - 32 - (100 + 12 + 34) - 40 = 671. It can fall below zero on narrow
    // pictures, which is why the rectangle below is clamped.
    const qreal limit = W - 2 * P - B - G - (brandWidth + (withIcon ? iconGap + C : 0)) - 0.04 * U;
    // The band's lines, top to bottom; an absent text takes no line.
    struct BandLine {
        std::optional<QString> text;
        qreal size;
        int weight;
        qreal opacity;
        int maxLines;
    };
    const BandLine lines[] = {{info.amountText, 0.058 * U, 800, 1.0, 1},
                               {info.storeText, 0.036 * U, 600, 0.95, 1},
                               {info.dateTimeText, 0.029 * U, 500, 0.85, 1},
                               {info.memoText, 0.029 * U, 400, 0.8, 2}};
    qreal T = 0;
    for (const BandLine& line : lines) {
        if (!line.text) continue;
        const auto [text, height] = fitText(*line.text, bandFont(line.size, line.weight), limit, line.maxLines);
        // The gap goes before each text but the first, so three texts have two gaps and the block
        // ends flush with its last line.
        if (!layout.texts.isEmpty()) T += L;
        // The rectangle carries just a size for now; its position is set once the total height is
        // known.
        layout.texts.append({text, QRectF(0, 0, std::max<qreal>(0, limit), height), line.size, line.weight, line.opacity,
                             line.maxLines});
        T += height;
    }
    // The common bottom edge of the text block, the accent bar and the brand row.
    const qreal Y = H - 0.8 * P;
    layout.blockTop = Y - T;
    layout.blockHeight = T;
    // The shade begins above the block, so the first text already stands on a darkened ground.
    layout.gradientTop = Y - T - 1.6 * P;
    layout.accentBar = QRectF(P, layout.blockTop, B, T);
    qreal y = layout.blockTop;
    for (ExpenseShareOverlayLayout::Text& text : layout.texts) {
        text.rect.moveTopLeft(QPointF(P + B + G, y));
        // Steps by the same height and gap that were summed into T, so the last text ends exactly
        // at Y.
        y += text.rect.height() + L;
    }
    // The brand row sits at the bottom right with its lower edge on Y. Label and icon are each
    // centred in the height D of the taller one, so they line up whichever is larger.
    layout.brand = {brandText, QRectF(W - P - brandWidth, Y - D + (D - brandHeight) / 2, brandWidth, brandHeight),
                    0.025 * U, 600, 0.6, 1};
    if (withIcon) layout.icon = QRectF(W - P - brandWidth - iconGap - C, Y - D + (D - C) / 2, C, C);
    return layout;
}

// Expects a painter whose coordinates match size, with the photo already drawn. Pen, brush, clip
// and hints are restored before it returns. A null brandIcon also gives the icon's space back to
// the texts.
void ExpenseImageShareRenderer::paintOverlay(QPainter& painter, const QSizeF& size, const ExpenseShareOverlayInfo& info,
                                             const QImage* brandIcon) {
    const ExpenseShareOverlayLayout layout = layoutOverlay(size, info, brandIcon != nullptr);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF shade(0, layout.gradientTop, size.width(), size.height() - layout.gradientTop);
    QLinearGradient gradient(shade.topLeft(), shade.bottomLeft());
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1, QColor(0, 0, 0, 0xC9));
    painter.fillRect(shade, gradient);
    // Without this the current pen would outline the accent bar and make it wider than laid out.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0xB4, 0xB4));
    painter.drawRoundedRect(layout.accentBar, layout.accentBar.width() / 2, layout.accentBar.width() / 2);
    for (const ExpenseShareOverlayLayout::Text& text : layout.texts)
        drawShadowedText(painter, text.rect, text.text, bandFont(text.pixelSize, text.weight), text.opacity, Qt::AlignLeft);
    drawShadowedText(painter, layout.brand.rect, layout.brand.text, bandFont(layout.brand.pixelSize, layout.brand.weight),
                     layout.brand.opacity, Qt::AlignRight);
    // The clip rounds the icon's corners to 24 percent of its width; it comes last, so no text is
    // drawn under it.
    if (brandIcon && layout.icon) {
        QPainterPath clip;
        clip.addRoundedRect(*layout.icon, 0.24 * layout.icon->width(), 0.24 * layout.icon->width());
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(*layout.icon, *brandIcon);
        painter.setClipping(false);
    }
    painter.restore();
}

// The pointer refers to a static and stays valid for the life of the process; callers must not
// delete it. Null means that the icon could not be read, and the band is then laid out without
// one.
const QImage* ExpenseImageShareRenderer::loadBrandIcon() {
    // Read once per process; a failed read is not tried again.
    static const std::optional<QImage> icon = []() -> std::optional<QImage> {
        QImageReader reader(QStringLiteral(":/assets/icon/quillet_icon.svg"));
        // An SVG has no fixed pixel size, so it is rasterised once at 128x128 and scaled when
        // drawn.
        reader.setScaledSize(QSize(128, 128));
        QImage image = reader.read();
        if (image.isNull()) {
            log::warning(kTag, QStringLiteral("brand icon load failed: ") + reader.errorString());
            return std::nullopt;
        }
        return image;
    }();
    return icon ? &*icon : nullptr;
}

Result<ExpenseShareRenderResult> ExpenseImageShareRenderer::render(const QByteArray& photo,
                                                                   const ExpenseShareOverlayInfo& info) {
    QBuffer buffer;
    buffer.setData(photo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Makes read return the picture already upright; sizes asked of or given to the reader stay in
    // the stored orientation.
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    // The size is needed before decoding to choose the scale, so a photo whose header gives none
    // is refused here.
    if (!original.isValid() || original.isEmpty())
        return Failure(QStringLiteral("The photo could not be read: ") + reader.errorString());
    // Oriented as it will be shown; the reader's size is before rotation.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // A photo stored as 4000x3000 with a quarter turn is shown as 3000x4000. Its output is
    // 1536x2048, and the reader is then given 2048x1536.
    const QSize shown = turned ? original.transposed() : original;
    const QSize output = outputSize(shown);
    // Decoded at the reduced size: a large camera photo is never held whole.
    reader.setScaledSize(turned ? output.transposed() : output);
    QImage decoded = reader.read();
    if (decoded.isNull()) return Failure(QStringLiteral("The photo could not be read: ") + reader.errorString());
    QImage canvas(output, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn into the full output rectangle, so a decoder that returned a slightly different
        // size still fills the canvas.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(output)), decoded);
        // Gives the decoded pixels back before the overlay and the PNG encoding, so two full
        // pictures are not held any longer than needed.
        decoded = QImage();
        paintOverlay(painter, QSizeF(output), info, loadBrandIcon());
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // The format is named explicitly because a buffer has no file name from which it could be
    // derived.
    if (!canvas.save(&out, "PNG")) return Failure(QStringLiteral("The share image could not be encoded"));
    return Success<ExpenseShareRenderResult>{ExpenseShareRenderResult{png, true}};
}

}  // namespace quillet
