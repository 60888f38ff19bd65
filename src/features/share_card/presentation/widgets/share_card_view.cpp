/*
 * Turns a share card's data into a flat list of drawable pieces, then paints that list. Layout
 * runs once, from the constructor: a body builder for the card's type fills columns from y 0, and
 * compose() sets the footer and chips, places those columns in the space left and works out one
 * shrink factor for them. Painting reuses the stored pieces and applies that factor and the
 * display scale as painter transforms, so neither changes a piece. Heights come from measured
 * fonts, so the code that reserves room for something has to use the same font and insets as the
 * code that draws it.
 */
#include "features/share_card/presentation/widgets/share_card_view.h"

#include "features/share_card/presentation/share_card_texts.h"
#include "l10n/app_language.h"
#include "theme/app_theme.h"
#include "widgets/category_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

namespace {

// The card's own light colours, whatever the window's theme.
struct ShareCardPalette {
    // The literals are QRgb values, and this QColor constructor ignores their alpha byte, so the
    // colours are opaque whatever the first two digits say. A translucent shade would need
    // QColor::fromRgba.
    static inline const QColor ink{0xFF1F2937};
    static inline const QColor muted{0xFF6B7280};
    static inline const QColor teal{0xFF00B4B4};
    static inline const QColor darkTeal{0xFF008B8B};
    static inline const QColor paleTeal{0xFFE6F7F7};
    static inline const QColor red{0xFFEF4444};
    static inline const QColor paleRed{0xFFFDECEC};
    static inline const QColor green{0xFF22C55E};
};
using P = ShareCardPalette;

// What text() does when a string is wider than its room: leave it as it is, cut it with an
// ellipsis, or scale it down whole. Amounts use shrink, since a figure with its end cut off would
// read as another figure.
enum class ShareTextFit { none, elide, shrink };

// Sizes are pixels, not points, so the layout does not follow the screen's DPI. shareLineHeight
// relies on this too: pixelSize() is -1 for a font set in points.
QFont shareCardFont(int pixelSize, int weight = 400) {
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A lineHeight of 0 takes the font's own metric height; above 0 it is a multiple of the pixel
// size, so 36 px at 1.1 gives 39.6. The multiple keeps large figures tighter than their metrics
// would.
qreal shareLineHeight(const QFont& font, qreal lineHeight = 0) {
    return lineHeight > 0 ? font.pixelSize() * lineHeight : QFontMetricsF(font).height();
}

qreal shareTextWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// Lays pieces down a column from y 0; the caller moves the column into place.
class ShareCardColumn {
public:
    ShareCardColumn(qreal width, bool story) : width(width), story(story) {}

    // In card pixels: compose() passes 312 for the square card (360 less two margins of 24) and
    // 296 for the story card (360 less two of 32).
    qreal width;
    bool story;
    // The top of the next row, and once a builder is done, the column's total height, which
    // compose() reads for placing and fitting. The drawing methods leave it alone, so callers add
    // each row's height themselves.
    qreal y = 0;
    QList<ShareCardPiece> pieces;

    // Chooses a measure by card shape; the square value comes first.
    qreal pick(qreal square, qreal tall) const { return story ? tall : square; }
    void gap(qreal height) { y += height; }

    // Measures the string, applies the fit and stores the piece at the given place without moving
    // y. The returned reference points into the list, so use it before adding another piece, which
    // may move the storage.
    ShareCardPiece& text(const QString& key, const QString& text, const QFont& font, const QColor& colour, qreal x,
                         qreal top, qreal width, ShareTextFit fit, Qt::Alignment align = Qt::AlignLeft, qreal lineHeight = 0) {
        ShareCardPiece piece;
        piece.key = key;
        piece.font = font;
        piece.colour = colour;
        // Vertical centring is forced so that a caller can stretch the rect to the row's height
        // afterwards and still have the text in the middle.
        piece.align = align | Qt::AlignVCenter;
        piece.text = text;
        const qreal natural = shareTextWidth(font, text);
        qreal height = shareLineHeight(font, lineHeight);
        // The shortened string replaces the text in the piece, so anyone reading pieces() sees
        // what is drawn, ellipsis included.
        if (fit == ShareTextFit::elide && natural > width)
            piece.text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
        // The check on natural keeps the division below from a zero width.
        if (fit == ShareTextFit::shrink && natural > width && natural > 0) {
            // Text 400 wide in a room of 300 gets scale 0.75, and its height shrinks with it. The
            // rect keeps the full 300 and paintCard divides by the scale, so the font is laid out
            // in 400 again and fits exactly.
            piece.textScale = width / natural;
            height *= piece.textScale;
        }
        piece.rect = QRectF(x, top, width, height);
        pieces << piece;
        return pieces.last();
    }

    void box(const QString& key, const QRectF& rect, const QColor& fill, qreal radius) {
        ShareCardPiece piece;
        piece.kind = ShareCardPiece::Kind::box;
        piece.key = key;
        piece.rect = rect;
        piece.colour = fill;
        piece.radius = radius;
        pieces << piece;
    }

    // The whole track goes in rect; the filled part is worked out in paintCard. Half the height as
    // radius gives round ends.
    void bar(const QString& key, const QRectF& rect, qreal value, const QColor& fill) {
        ShareCardPiece piece;
        piece.kind = ShareCardPiece::Kind::bar;
        piece.key = key;
        piece.rect = rect;
        // A budget spent to 130 % arrives as 1.3 and is held at 1.0, so the fill cannot run past
        // its track.
        piece.value = std::clamp(value, 0.0, 1.0);
        piece.colour = fill;
        piece.track = P::paleTeal;
        piece.radius = rect.height() / 2;
        pieces << piece;
    }

    void icon(const QString& key, const QString& iconKey, const QRectF& rect) {
        ShareCardPiece piece;
        piece.kind = ShareCardPiece::Kind::icon;
        piece.key = key;
        // Icons have no text of their own, so the icon key travels in the text field, where
        // paintCard looks for it.
        piece.text = iconKey;
        piece.rect = rect;
        pieces << piece;
    }

    // A pill of a text: its width, at x with its top at top.
    qreal pill(const QString& key, const QString& label, const QFont& font, const QColor& fill, const QColor& ink, qreal x,
               qreal top, qreal insetX, qreal insetY) {
        // A label 40 wide with insets of 8 makes a pill 56 wide.
        const qreal w = shareTextWidth(font, label) + 2 * insetX;
        const qreal h = shareLineHeight(font) + 2 * insetY;
        // The box goes in before the label because pieces are painted in list order; the other way
        // round the fill would cover the words.
        box(key, QRectF(x, top, w, h), fill, h / 2);
        // The room left between the insets is the label's measured width, so no fit is needed.
        text(key + QStringLiteral("-text"), label, font, ink, x + insetX, top + insetY, w - 2 * insetX, ShareTextFit::none);
        return w;
    }
    // pillHeight and pillWidth let callers reserve space before the pill is drawn. They repeat the
    // sums in pill(), so a change to one has to be made in the other, or the reserved room and the
    // drawn pill drift apart.
    static qreal pillHeight(const QFont& font, qreal insetY) { return shareLineHeight(font) + 2 * insetY; }
    static qreal pillWidth(const QFont& font, const QString& label, qreal insetX) {
        return shareTextWidth(font, label) + 2 * insetX;
    }

    // Copies the other column's pieces in, shifted, and keeps their order. This column's y does
    // not change, so the caller works out heights from the source columns.
    void append(const ShareCardColumn& other, qreal dx, qreal dy) {
        for (ShareCardPiece piece : other.pieces) {
            piece.rect.translate(dx, dy);
            pieces << piece;
        }
    }
};

// The arguments to tr3 run Korean, Japanese, English. These words are functions rather than
// constants, so the text is asked for each time a card is laid out.
QString inProgressText() { return tr3(QStringLiteral("진행 중"), QStringLiteral("進行中"), QStringLiteral("In progress")); }

// Header: the period label, then the title (or an icon and a name) with the badge.
void shareCardHeader(ShareCardColumn& column, const QString& periodLabel, const QString& title, bool inProgress,
                     const std::optional<QString>& iconKey = std::nullopt) {
    column.text(QStringLiteral("period-label"), periodLabel, shareCardFont(13, 600), P::muted, 0, column.y, column.width,
                ShareTextFit::elide);
    // The same font as the label above, built again for its height; change both together or the
    // title will sit too close or too far.
    column.y += shareLineHeight(shareCardFont(13, 600)) + 4;
    const QFont titleFont = shareCardFont(22, 800);
    const QFont badgeFont = shareCardFont(10, 600);
    const qreal rowHeight = shareLineHeight(titleFont);
    qreal x = 0;
    if (iconKey) {
        // The 20 px icon is centred on the title's line height, and the title then starts at 26,
        // which leaves a gap of 6.
        column.icon(QStringLiteral("title-icon"), *iconKey, QRectF(0, column.y + (rowHeight - 20) / 2, 20, 20));
        x = 26;
    }
    const QString badge = inProgressText();
    // The badge's width with its gap of 8, taken off the title's room first so that a long title
    // gives way and the badge stays whole. The inset of 8 has to match the one passed to pill()
    // below.
    const qreal badgeWidth = inProgress ? ShareCardColumn::pillWidth(badgeFont, badge, 8) + 8 : 0;
    // On a square card with an icon and a badge 60 wide, the title gets 312 - 26 - 68 = 218. The
    // floor of 0 stops a wide badge from making the room negative.
    const qreal titleRoom = std::max<qreal>(column.width - x - badgeWidth, 0);
    // The title's box is no wider than its text, so the badge follows a short title directly
    // instead of sitting at the right edge.
    const qreal titleWidth = std::min(shareTextWidth(titleFont, title), titleRoom);
    column.text(QStringLiteral("title"), title, titleFont, P::ink, x, column.y, titleWidth, ShareTextFit::elide);
    if (inProgress) {
        const qreal badgeHeight = ShareCardColumn::pillHeight(badgeFont, 3);
        column.pill(QStringLiteral("badge"), badge, badgeFont, P::paleTeal, P::darkTeal, x + titleWidth + 8,
                    column.y + (rowHeight - badgeHeight) / 2, 8, 3);
    }
    column.y += rowHeight;
}

// Draws a small caption with one large figure under it, for bodies that have a single number to
// show.
void shareCardHeadline(ShareCardColumn& column, const QString& label, const QString& value, const QColor& colour) {
    const QFont labelFont = shareCardFont(13);
    column.text(QStringLiteral("headline-label"), label, labelFont, P::muted, 0, column.y, column.width, ShareTextFit::elide);
    column.y += shareLineHeight(labelFont) + 2;
    const ShareCardPiece& piece = column.text(QStringLiteral("headline-value"), value, shareCardFont(int(column.pick(36, 46)), 800),
                                              colour, 0, column.y, column.width, ShareTextFit::shrink, Qt::AlignLeft, 1.1);
    // Moves on by the piece's height after shrinking, so a long amount that was scaled down leaves
    // no empty band below. The reference is still valid here because nothing has been added since.
    column.y += piece.rect.height();
}

// Draws one line with the label at the left and the amount at the right edge. The role becomes
// part of the piece keys, such as "row-value:net", so single rows can be looked up.
void shareCardAmountRow(ShareCardColumn& column, const QString& role, const QString& label, const QString& value,
                        const QColor& colour = P::ink) {
    const QFont labelFont = shareCardFont(13);
    const QFont valueFont = shareCardFont(19, 700);
    // Taken from the fonts before any shrinking, so rows keep the same height whether or not an
    // amount had to be scaled.
    const qreal height = std::max(shareLineHeight(labelFont), shareLineHeight(valueFont));
    // The cap of 150 protects the amount: on a square card even the longest label leaves 312 - 162
    // = 150 for it, and the label is elided instead.
    const qreal labelWidth = std::min<qreal>(shareTextWidth(labelFont, label), 150);
    column.text(QStringLiteral("row-label:") + role, label, labelFont, P::muted, 0, column.y, labelWidth, ShareTextFit::elide)
        .rect.setHeight(height);
    const qreal x = labelWidth + 12;
    ShareCardPiece& valuePiece = column.text(QStringLiteral("row-value:") + role, value, valueFont, colour, x, column.y,
                                             column.width - x, ShareTextFit::shrink, Qt::AlignRight);
    // text() put the piece at the row's top with its shrunk height, so it is centred again to stay
    // level with the label.
    valuePiece.rect.moveTop(column.y + (height - valuePiece.rect.height()) / 2);
    column.y += height;
}

// A figure and its caption scaled together, then a pill on the same line.
void shareCardUsageLine(ShareCardColumn& column, const QString& figure, int figureSize, const QColor& colour,
                        const std::optional<QString>& caption, const std::optional<std::pair<QString, bool>>& pill) {
    // The figure and caption share one scale so their proportion holds, while the pill keeps its
    // size and has its width set aside first.
    const QFont figureFont = shareCardFont(figureSize, 800);
    const QFont captionFont = shareCardFont(12);
    const QFont pillFont = shareCardFont(11, 700);
    const qreal pillWidth = pill ? ShareCardColumn::pillWidth(pillFont, pill->first, 10) : 0;
    // With a width of 312 and a pill of 72, the group has 312 - 80 = 232. A group 290 wide then
    // gets scale 0.8 and ends exactly 8 short of the pill, whose right edge lands on 312.
    const qreal room = column.width - (pill ? pillWidth + 8 : 0);
    const qreal groupWidth = shareTextWidth(figureFont, figure) + (caption ? 8 + shareTextWidth(captionFont, *caption) : 0);
    const qreal scale = groupWidth > room && groupWidth > 0 ? room / groupWidth : 1.0;
    const qreal figureHeight = shareLineHeight(figureFont, 1.0) * scale;
    const qreal pillHeight = pill ? ShareCardColumn::pillHeight(pillFont, 4) : 0;
    const qreal rowHeight = std::max(figureHeight, pillHeight);
    // The figure and caption both stand on this line, so the small caption sits at the foot of the
    // large figure.
    const qreal bottom = column.y + rowHeight;
    // Passed with fit none because text() would scale each piece by its own width. The shared
    // scale and scaled height are set by hand below; without them the text would be painted at
    // full size in a smaller box.
    ShareCardPiece& figurePiece = column.text(QStringLiteral("figure"), figure, figureFont, colour, 0, bottom - figureHeight,
                                              shareTextWidth(figureFont, figure) * scale, ShareTextFit::none, Qt::AlignLeft, 1.0);
    figurePiece.textScale = scale;
    figurePiece.rect.setHeight(figureHeight);
    qreal x = figurePiece.rect.right();
    if (caption) {
        const qreal captionHeight = shareLineHeight(captionFont) * scale;
        // The gap of 8 is scaled too, because groupWidth counted it unscaled.
        ShareCardPiece& captionPiece = column.text(QStringLiteral("figure-caption"), *caption, captionFont, P::muted, x + 8 * scale,
                                                   bottom - captionHeight, shareTextWidth(captionFont, *caption) * scale,
                                                   ShareTextFit::none);
        captionPiece.textScale = scale;
        captionPiece.rect.setHeight(captionHeight);
        x = captionPiece.rect.right();
    }
    if (pill) {
        const bool over = pill->second;
        // The label takes the figure's colour; the flag in the pair picks only the pale fill
        // behind it.
        column.pill(QStringLiteral("pill"), pill->first, pillFont, over ? P::paleRed : P::paleTeal, colour, x + 8,
                    column.y + (rowHeight - pillHeight) / 2, 10, 4);
    }
    column.y += rowHeight;
}

QString overBudgetWords() { return tr3(QStringLiteral("예산 초과"), QStringLiteral("予算オーバー"), QStringLiteral("Over budget")); }
QString underBudgetWords() { return tr3(QStringLiteral("예산 지켰어요"), QStringLiteral("予算内でした"), QStringLiteral("Under budget")); }
QString usedCaption() { return tr3(QStringLiteral("예산 사용률"), QStringLiteral("予算使用率"), QStringLiteral("of budget used")); }
QString expenseWord() { return tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")); }
QString noSpendWord() { return tr3(QStringLiteral("무지출"), QStringLiteral("無支出"), QStringLiteral("No-spend")); }
QString periodWord() { return tr3(QStringLiteral("기간"), QStringLiteral("期間"), QStringLiteral("Period")); }
QString dailyAverageWord() { return tr3(QStringLiteral("일평균 지출"), QStringLiteral("1日平均支出"), QStringLiteral("Avg expense")); }
QString budgetWord() { return tr3(QStringLiteral("예산"), QStringLiteral("予算"), QStringLiteral("Budget")); }
QString overWord() { return tr3(QStringLiteral("초과"), QStringLiteral("超過"), QStringLiteral("Over")); }
QString spendingLogTitle() { return tr3(QStringLiteral("소비 기록"), QStringLiteral("支出記録"), QStringLiteral("Spending Log")); }

// Draws a heading and up to limit rows of icon, name, bar and percentage, in the order given. With
// no categories or a limit below 1 it adds nothing and leaves y alone, so no lone heading appears.
void shareCardCategoryList(ShareCardColumn& column, const QList<ShareCardCategory>& categories, qsizetype limit) {
    if (categories.isEmpty() || limit < 1) return;
    const QFont headingFont = shareCardFont(11, 600);
    column.text(QStringLiteral("category-heading"),
                tr3(QStringLiteral("많이 쓴 카테고리"), QStringLiteral("よく使ったカテゴリ"), QStringLiteral("Top categories")),
                headingFont, P::muted, 0, column.y, column.width, ShareTextFit::elide);
    column.y += shareLineHeight(headingFont) + column.pick(5, 10);
    const QFont nameFont = shareCardFont(int(column.pick(12, 13)), 600);
    const QFont percentFont = shareCardFont(int(column.pick(11, 12)), 600);
    const qreal iconSize = column.pick(14, 16);
    const qreal nameWidth = column.pick(66, 78);
    const qreal percentWidth = column.pick(32, 36);
    const qreal barHeight = column.pick(7, 8);
    // The icon, name, bar and percentage are each centred in this height, which keeps them level
    // although their own heights differ.
    const qreal rowHeight = std::max(iconSize, shareLineHeight(nameFont));
    const qsizetype shown = std::min(limit, categories.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const ShareCardCategory& category = categories[i];
        if (i > 0) column.gap(column.pick(6, 9));
        // A category without an emoji falls back to the icon key "category".
        column.icon(QStringLiteral("category-icon"), category.emoji.value_or(QStringLiteral("category")),
                    QRectF(0, column.y + (rowHeight - iconSize) / 2, iconSize, iconSize));
        qreal x = iconSize + 6;
        column.text(QStringLiteral("category-name"), category.name, nameFont, P::ink, x, column.y, nameWidth, ShareTextFit::elide)
            .rect.setHeight(rowHeight);
        x += nameWidth + 8;
        // The bar takes what the fixed parts leave. On a square card it starts at 14 + 6 + 66 + 8
        // = 94 and gets 312 - 94 - 8 - 32 = 178; on a story card it gets 144. Fixed name and
        // percentage widths line the bars up from row to row.
        const qreal barWidth = std::max<qreal>(column.width - x - 8 - percentWidth, 0);
        column.bar(QStringLiteral("category-bar"), QRectF(x, column.y + (rowHeight - barHeight) / 2, barWidth, barHeight),
                   category.ratio, P::teal);
        column.text(QStringLiteral("category-percent"), category.percentText, percentFont, P::muted, column.width - percentWidth,
                    column.y, percentWidth, ShareTextFit::shrink, Qt::AlignRight)
            .rect.setHeight(rowHeight);
        column.y += rowHeight;
    }
}

struct ShareChip {
    QString label;
    QString value;
};

// What a body hands to the common layout.
struct ShareCardBody {
    ShareCardColumn main;
    // Kept apart from main so that compose() can push it to the bottom of the content area.
    ShareCardColumn categories;
    QList<ShareChip> chips;
    // When set, compose() centres this column and does not place categories.
    std::optional<ShareCardColumn> hero;
};

ShareCardBody periodSummaryBody(const PeriodSummaryCardData& data, qreal width, bool story) {
    ShareCardBody body{{width, story}, {width, story}, {}, std::nullopt};
    ShareCardColumn& main = body.main;
    // Three amount rows take more height, so the category list below gives up one row: 2 instead
    // of 3 on the square card, 5 instead of 6 on the story card.
    const bool threeRows = data.expenseText && data.incomeText && data.netText;
    if (data.noSpendDays > 0) body.chips << ShareChip{noSpendWord(), ShareCardTexts::days(data.noSpendDays)};
    body.chips << ShareChip{periodWord(), ShareCardTexts::days(data.periodDays)};
    if (data.dailyAverageText) body.chips << ShareChip{dailyAverageWord(), *data.dailyAverageText};
    shareCardHeader(main, data.periodLabel, spendingLogTitle(), data.inProgress);
    main.gap(main.pick(16, 26));
    const bool anyAmount = data.expenseText || data.incomeText || data.netText;
    // Three layouts follow: an expense alone becomes a headline, other sets of amounts become
    // rows, and a period with no amounts but some no-spend days shows that count as the headline.
    if (data.expenseText && !data.incomeText && !data.netText) {
        shareCardHeadline(main, expenseWord(), *data.expenseText, P::ink);
    } else if (anyAmount || data.noSpendDays < 1) {
        bool first = true;
        // Skips absent amounts and puts the gap before each row but the first, so any mix of rows
        // is spaced evenly with no stray gap at either end.
        const auto row = [&](const QString& role, const QString& label, const std::optional<QString>& value, const QColor& colour) {
            if (!value) return;
            if (!first) main.gap(10);
            first = false;
            shareCardAmountRow(main, role, label, *value, colour);
        };
        row(QStringLiteral("expense"), expenseWord(), data.expenseText, P::ink);
        row(QStringLiteral("income"), tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")), data.incomeText,
            P::ink);
        // The colour is read from the text's first character: a leading plus is green, anything
        // else red. The formatted text therefore has to carry its sign.
        row(QStringLiteral("net"), tr3(QStringLiteral("차액"), QStringLiteral("差額"), QStringLiteral("Net")), data.netText,
            data.netText && data.netText->startsWith(QLatin1Char('+')) ? P::green : P::red);
    } else {
        shareCardHeadline(main, noSpendWord(), ShareCardTexts::days(data.noSpendDays), P::teal);
    }
    // The space above the list belongs to the category column, so it counts towards the height
    // compose() fits. Without categories the column stays at height 0.
    if (!data.categories.isEmpty()) body.categories.gap(main.pick(14, 22));
    shareCardCategoryList(body.categories, data.categories, threeRows ? qsizetype(main.pick(2, 5)) : qsizetype(main.pick(3, 6)));
    return body;
}

ShareCardBody budgetReviewBody(const BudgetReviewCardData& data, qreal width, bool story) {
    ShareCardBody body{{width, story}, {width, story}, {}, std::nullopt};
    ShareCardColumn& main = body.main;
    // Both chips depend on a positive count, so this card may have none; compose() then gives
    // their space to the content.
    if (data.noSpendDays > 0) body.chips << ShareChip{noSpendWord(), ShareCardTexts::days(data.noSpendDays)};
    if (data.periodDays > 0) body.chips << ShareChip{periodWord(), ShareCardTexts::days(data.periodDays)};
    const QString title = !data.hasBudget ? spendingLogTitle()
                          : data.inProgress
                              ? tr3(QStringLiteral("예산 중간 점검"), QStringLiteral("予算中間チェック"), QStringLiteral("Budget Check-in"))
                              : tr3(QStringLiteral("예산 결산"), QStringLiteral("予算まとめ"), QStringLiteral("Budget Wrap-up"));
    shareCardHeader(main, data.periodLabel, title, data.inProgress);
    main.gap(main.pick(8, 26));
    // One colour for both the usage figure and its pill's label, so the two agree on whether the
    // budget held.
    const QColor state = data.withinBudget ? P::darkTeal : P::red;
    if (data.hasBudget && data.usageText) {
        shareCardUsageLine(main, *data.usageText, int(main.pick(29, 34)), state, usedCaption(),
                           std::pair{data.withinBudget ? underBudgetWords() : overBudgetWords(), !data.withinBudget});
        // The figure can appear without a bar, as the ratio is optional separately from its text.
        if (data.usageRatio) {
            main.gap(8);
            main.bar(QStringLiteral("usage-bar"), QRectF(0, main.y, width, 8), *data.usageRatio,
                     data.withinBudget ? P::teal : P::red);
            main.y += 8;
        }
        main.gap(main.pick(10, 20));
    }
    bool budgetRow = false;
    if (data.budgetText) {
        shareCardAmountRow(main, QStringLiteral("budget"), budgetWord(), *data.budgetText);
        budgetRow = true;
    }
    if (data.spentText) {
        if (budgetRow) main.gap(5);
        shareCardAmountRow(main, QStringLiteral("spent"), expenseWord(), *data.spentText);
    }
    if (data.savedText) {
        main.gap(5);
        shareCardAmountRow(main, QStringLiteral("saved"), tr3(QStringLiteral("아낀 돈"), QStringLiteral("節約額"), QStringLiteral("Saved")),
                           *data.savedText, P::green);
    }
    if (data.overText) {
        main.gap(5);
        shareCardAmountRow(main, QStringLiteral("over"), overWord(), *data.overText, P::red);
    }
    if (!data.categories.isEmpty()) body.categories.gap(main.pick(9, 16));
    shareCardCategoryList(body.categories, data.categories, qsizetype(main.pick(1, 4)));
    return body;
}

// Lays out the card for a single named budget, with its icon in the header. Unlike the budget
// review, it draws the usage bar whatever texts are present.
ShareCardBody customBudgetBody(const CustomBudgetCardData& data, qreal width, bool story) {
    ShareCardBody body{{width, story}, {width, story}, {}, std::nullopt};
    ShareCardColumn& main = body.main;
    if (data.periodDays > 0) body.chips << ShareChip{periodWord(), ShareCardTexts::days(data.periodDays)};
    if (data.dailyAverageText) body.chips << ShareChip{dailyAverageWord(), *data.dailyAverageText};
    const QColor state = data.isOverBudget ? P::red : P::darkTeal;
    shareCardHeader(main, data.periodLabel, data.name, data.inProgress, data.iconKey);
    main.gap(main.pick(8, 26));
    const bool words = !data.usageText && !data.overText;
    // The large figure is the usage if there is one, else the amount over, else plain words. The
    // caption below follows the same order, so the two must be changed together.
    const QString figure = data.usageText ? *data.usageText : data.overText ? *data.overText : overBudgetWords();
    const std::optional<QString> caption = data.usageText  ? std::optional<QString>(usedCaption())
                                           : data.overText ? std::optional<QString>(overWord())
                                                           : std::nullopt;
    std::optional<std::pair<QString, bool>> pill;
    // When the figure is already words, a pill would repeat them, so there is none. Words are also
    // set at 22 px instead of 29 or 34, being longer than a percentage.
    if (!words) pill = std::pair{data.isOverBudget ? overBudgetWords() : underBudgetWords(), data.isOverBudget};
    shareCardUsageLine(main, figure, words ? 22 : int(main.pick(29, 34)), state, caption, pill);
    main.gap(8);
    main.bar(QStringLiteral("usage-bar"), QRectF(0, main.y, width, 8), data.usageRatio, data.isOverBudget ? P::red : P::teal);
    main.y += 8;
    main.gap(main.pick(10, 20));
    bool budgetRow = false;
    if (data.budgetText) {
        QString label = budgetWord();
        if (data.hasCarryOver)
            label += QStringLiteral(" (") +
                     tr3(QStringLiteral("이월 포함"), QStringLiteral("繰越含む"), QStringLiteral("incl. rollover")) + QLatin1Char(')');
        shareCardAmountRow(main, QStringLiteral("budget"), label, *data.budgetText, data.budgetNegative ? P::red : P::ink);
        budgetRow = true;
    }
    if (data.spentText) {
        if (budgetRow) main.gap(5);
        shareCardAmountRow(main, QStringLiteral("spent"), expenseWord(), *data.spentText);
    }
    if (data.remainingText) {
        main.gap(5);
        shareCardAmountRow(main, QStringLiteral("remaining"),
                           tr3(QStringLiteral("남은 예산"), QStringLiteral("残り予算"), QStringLiteral("Remaining")),
                           *data.remainingText, P::green);
    }
    // Without a usage text the amount over is already the large figure, so this row appears just
    // when both exist and the amount is not shown twice.
    if (data.overText && data.usageText) {
        main.gap(5);
        shareCardAmountRow(main, QStringLiteral("over"), overWord(), *data.overText, P::red);
    }
    if (!data.categories.isEmpty()) body.categories.gap(main.pick(9, 16));
    shareCardCategoryList(body.categories, data.categories, qsizetype(main.pick(1, 4)));
    return body;
}

// Fills a hero column in place of categories and chips: a label, a very large day count and the
// total, each centred across the full width.
ShareCardBody noSpendBody(const NoSpendCardData& data, qreal width, bool story) {
    ShareCardBody body{{width, story}, {width, story}, {}, ShareCardColumn{width, story}};
    shareCardHeader(body.main, data.periodLabel,
                    tr3(QStringLiteral("무지출 챌린지"), QStringLiteral("無支出チャレンジ"), QStringLiteral("No-Spend Challenge")),
                    data.inProgress);
    ShareCardColumn& hero = *body.hero;
    const QFont labelFont = shareCardFont(16, 600);
    hero.text(QStringLiteral("hero-label"), noSpendWord(), labelFont, P::darkTeal, 0, hero.y, width, ShareTextFit::elide,
              Qt::AlignHCenter);
    hero.y += shareLineHeight(labelFont) + 4;
    const ShareCardPiece& count = hero.text(QStringLiteral("hero-count"), ShareCardTexts::days(data.noSpendDays),
                                            shareCardFont(int(hero.pick(64, 88)), 800), P::teal, 0, hero.y, width,
                                            ShareTextFit::shrink, Qt::AlignHCenter, 1.0);
    // Uses the count's height after shrinking, and reads it before the next text() call, which may
    // invalidate the reference.
    hero.y += count.rect.height() + 8;
    const QFont totalFont = shareCardFont(13);
    hero.text(QStringLiteral("hero-total"), ShareCardTexts::noSpendOutOf(data.periodDays), totalFont, P::muted, 0, hero.y, width,
              ShareTextFit::elide, Qt::AlignHCenter);
    hero.y += shareLineHeight(totalFont);
    return body;
}

}  // namespace

ShareCardView::ShareCardView(ShareCard card, ShareCardRatio ratio, QWidget* parent)
    : QWidget(parent), _card(std::move(card)), _ratio(ratio) {
    setObjectName(QStringLiteral("share_card_view"));
    setFixedSize(cardSize(ratio));
    // Must run after _card and _ratio are set, and once only: it adds to _pieces without clearing
    // them, so a second call would draw everything twice.
    compose();
}

QSize ShareCardView::cardSize(ShareCardRatio ratio) { return ratio == ShareCardRatio::square ? QSize(360, 360) : QSize(360, 640); }

void ShareCardView::setDisplayScale(qreal scale) {
    _displayScale = scale;
    const QSize size = cardSize(_ratio);
    // Rounded up so that the widget is never smaller than the scaled card: at 0.33 the square side
    // is 118.8 and the widget 119, where rounding down would cut the border.
    setFixedSize(qCeil(size.width() * scale), qCeil(size.height() * scale));
    update();
}

// Returns copies in paint order; several pieces may share a key, as the category rows and chips
// do, and an unknown key gives an empty list.
QList<ShareCardPiece> ShareCardView::piecesWithKey(const QString& key) const {
    QList<ShareCardPiece> found;
    for (const ShareCardPiece& piece : _pieces)
        if (piece.key == key) found << piece;
    return found;
}

void ShareCardView::compose() {
    const bool story = _ratio == ShareCardRatio::story;
    const QSize size = cardSize(_ratio);
    const qreal margin = story ? 32 : 24;
    const qreal width = size.width() - 2 * margin;
    // Holds the footer and chips in card coordinates, margin included. The body columns instead
    // start at 0,0 and are moved by the margin at the end.
    ShareCardColumn frame(width, story);

    // The footer first: the body takes what it leaves.
    const QFont brandFont = shareCardFont(11, 700);
    const QFont taglineFont = shareCardFont(10);
    const qreal footerHeight = shareLineHeight(brandFont);
    const qreal footerTop = size.height() - margin - footerHeight;
    frame.box(QStringLiteral("footer-dot"), QRectF(margin, footerTop + (footerHeight - 6) / 2, 6, 6), P::teal, 3);
    const QString brand = QStringLiteral("Quillet");
    const qreal brandWidth = shareTextWidth(brandFont, brand);
    frame.text(QStringLiteral("footer-brand"), brand, brandFont, P::darkTeal, margin + 12, footerTop, brandWidth, ShareTextFit::none)
        .rect.setHeight(footerHeight);
    // The tagline starts 6 after the brand and is elided at the right margin, so a long
    // translation stays inside the card.
    const qreal taglineX = margin + 12 + brandWidth + 6;
    frame.text(QStringLiteral("footer-tagline"), ShareCardTexts::tagline(), taglineFont, P::muted, taglineX, footerTop,
               size.width() - margin - taglineX, ShareTextFit::elide)
        .rect.setHeight(footerHeight);

    // A lambda called on the spot, because ShareCardBody has no default constructor and so cannot
    // be declared first and filled in the switch. The data member matching the card's type must be
    // set, as it is dereferenced here.
    ShareCardBody body = [&] {
        switch (_card.type) {
            case ShareCardType::periodSummary: return periodSummaryBody(*_card.periodSummary, width, story);
            case ShareCardType::budgetReview: return budgetReviewBody(*_card.budgetReview, width, story);
            case ShareCardType::customBudget: return customBudgetBody(*_card.customBudget, width, story);
            case ShareCardType::noSpend: break;
        }
        return noSpendBody(*_card.noSpend, width, story);
    }();

    // Chips and the bottom gap sit under the content area.
    const qreal bottomGap = story ? 16 : 8;
    qreal chipsHeight = 0;
    if (!body.chips.isEmpty()) {
        const QFont labelFont = shareCardFont(10);
        const QFont valueFont = shareCardFont(15, 800);
        const qreal chipHeight = 8 + shareLineHeight(labelFont) + 2 + shareLineHeight(valueFont) + 8;
        const qreal chipTop = footerTop - bottomGap - chipHeight;
        const qsizetype count = body.chips.size();
        // Chips share the width equally with gaps of 8: two on a square card are (312 - 8) / 2 =
        // 152 wide, three about 98.7.
        const qreal chipWidth = (width - 8 * (count - 1)) / count;
        for (qsizetype i = 0; i < count; ++i) {
            const qreal x = margin + i * (chipWidth + 8);
            frame.box(QStringLiteral("chip"), QRectF(x, chipTop, chipWidth, chipHeight), P::paleTeal, 12);
            frame.text(QStringLiteral("chip-label"), body.chips[i].label, labelFont, P::muted, x + 10, chipTop + 8, chipWidth - 20,
                       ShareTextFit::elide);
            frame.text(QStringLiteral("chip-value"), body.chips[i].value, valueFont, P::darkTeal, x + 10,
                       chipTop + 8 + shareLineHeight(labelFont) + 2, chipWidth - 20, ShareTextFit::shrink);
        }
        // Includes the gap above the chips, so the content area ends 7 or 12 short of them.
        chipsHeight = (story ? 12 : 7) + chipHeight;
    }
    const qreal areaHeight = footerTop - margin - chipsHeight - bottomGap;

    // The content area: main column on top, categories at the bottom, or the
    // hero centred; shrunk as a whole when taller than the area, never grown.
    ShareCardColumn content(width, story);
    content.append(body.main, 0, 0);
    // The height the body wants before fitting: the two columns stacked, with the category
    // column's leading gap already counted.
    qreal natural = body.main.y + body.categories.y;
    if (body.hero) {
        natural = std::max(body.main.y, body.hero->y);
        // Centred in the whole area, header included, not in the space below the header: an area
        // of 480 and a hero of 160 put its top at 160.
        const qreal heroTop = (std::max(areaHeight, natural) - body.hero->y) / 2;
        content.append(*body.hero, 0, heroTop);
        _hasHero = true;
    } else {
        // With room to spare the list ends at the area's bottom. Otherwise it follows main
        // directly: an area of 200 with columns of 150 and 90 gives natural 240 and an offset of
        // 150.
        content.append(body.categories, 0, std::max(areaHeight, natural) - body.categories.y);
    }
    // In that same case the scale is 200 / 240, about 0.83. It applies to width as well, so a
    // shrunk body also ends short of the right margin.
    _bodyFit = natural > areaHeight && natural > 0 ? areaHeight / natural : 1.0;
    _bodyOrigin = QPointF(margin, margin);
    for (ShareCardPiece piece : content.pieces) {
        // Marks the piece for the fit transform in paintCard. Its rect stays at the size before
        // the fit, so code that reads positions has to apply bodyFitScale() around the margin
        // corner itself.
        piece.inBody = true;
        piece.rect.translate(_bodyOrigin);
        _pieces << piece;
    }
    // The footer and chips come after the body, so they are painted on top, and stay outside the
    // body fit.
    _pieces << frame.pieces;
}

void ShareCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The display scale is applied here and not in paintCard, which is what lets a capture draw
    // the card at its own size whatever scale the widget shows.
    painter.scale(_displayScale, _displayScale);
    paintCard(painter);
}

// Sets no render hints, so a caller with its own painter turns on antialiasing first, as
// paintEvent does.
void ShareCardView::paintCard(QPainter& painter) const {
    const QSize size = cardSize(_ratio);
    painter.fillRect(QRectF(0, 0, size.width(), size.height()), Qt::white);
    painter.setPen(QPen(P::paleTeal, 2));
    painter.setBrush(Qt::NoBrush);
    // A 2 px pen is centred on its path, so an inset of 1 keeps the whole stroke inside the card.
    painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    for (const ShareCardPiece& piece : _pieces) {
        // Each piece changes the transform, pen or brush; saving and restoring keeps one piece's
        // scaling from adding to the next.
        painter.save();
        if (piece.inBody) {
            // Moves the body's corner to the origin, scales, and moves it back, so that corner
            // stays put. With a margin of 24 and a fit of 0.5, a point at y 124 lands at 24 + 50 =
            // 74.
            painter.translate(_bodyOrigin);
            painter.scale(_bodyFit, _bodyFit);
            painter.translate(-_bodyOrigin);
        }
        switch (piece.kind) {
            case ShareCardPiece::Kind::box:
                painter.setPen(Qt::NoPen);
                painter.setBrush(piece.colour);
                painter.drawRoundedRect(piece.rect, piece.radius, piece.radius);
                break;
            case ShareCardPiece::Kind::bar: {
                painter.setPen(Qt::NoPen);
                painter.setBrush(piece.track);
                painter.drawRoundedRect(piece.rect, piece.radius, piece.radius);
                // An empty bar shows its bare track; a fill of zero width is not drawn.
                if (piece.value > 0) {
                    QRectF fill = piece.rect;
                    fill.setWidth(fill.width() * piece.value);
                    painter.setBrush(piece.colour);
                    painter.drawRoundedRect(fill, piece.radius, piece.radius);
                }
                break;
            }
            case ShareCardPiece::Kind::icon:
                CategoryIcon::paintGlyph(painter, piece.rect, piece.text, piece.rect.height());
                break;
            case ShareCardPiece::Kind::text: {
                painter.setFont(piece.font);
                painter.setPen(piece.colour);
                painter.translate(piece.rect.topLeft());
                painter.scale(piece.textScale, piece.textScale);
                // The painter is already scaled, so the rect is divided by the scale to cover the
                // same place on the card: 300 wide at 0.75 becomes 400 in font units. Alignment
                // then works within the real rect.
                const QRectF area(0, 0, piece.rect.width() / piece.textScale, piece.rect.height() / piece.textScale);
                // Single-line drawing treats line breaks as spaces, in keeping with the one-line
                // height measured during layout.
                painter.drawText(area, int(piece.align) | Qt::TextSingleLine, piece.text);
                break;
            }
        }
        painter.restore();
    }
}

}  // namespace quillet
