/*
 * Paints one post as a fixed-height card and turns mouse and keyboard input into one callback.
 * Whether the post has an action decides the cursor, the focus, the press handling and the chevron
 * together. An accepted click or key press ends in the button's clicked signal, which runs the
 * callback. The size hint and the painting both take their text height from lineCount(), so a
 * change to the lines has to be made in both places.
 */
#include "features/announcement/presentation/widgets/announcement_banner_card.h"

#include "features/announcement/presentation/widgets/announcement_style.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/row_painting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {

constexpr int kBannerPaddingX = 16;
constexpr int kBannerPaddingY = 12;
constexpr int kBannerIconSide = 24;
constexpr int kBannerIconGap = 12;
constexpr int kBannerChevronWidth = 22;
constexpr int kBannerFirstLineHeight = 22;
constexpr int kBannerSummaryLineHeight = 18;
constexpr int kBannerKindGap = 8;

}  // namespace

AnnouncementBannerCard::AnnouncementBannerCard(AppContentPost post, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), _post(std::move(post)) {
    setObjectName(QStringLiteral("announcementBannerCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(_post.title);
    const bool tappable = isTappable();
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // An empty std::function throws when it is called, so without a callback nothing is connected
    // and the card still shows its press.
    if (tappable && onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

bool AnnouncementBannerCard::isTappable() const { return _post.action.type != AppContentActionType::none; }

QSize AnnouncementBannerCard::sizeHint() const {
    const int lines = kBannerFirstLineHeight + (lineCount() == 2 ? kBannerSummaryLineHeight : 0);
    // One line gives 12 * 2 + max(24, 22) = 48 pixels, the icon being the taller part. With a
    // summary the text is 22 + 18 = 40 pixels and the card 64.
    return {360, kBannerPaddingY * 2 + std::max(kBannerIconSide, lines)};
}

// Only the width may shrink. The height has to stay that of sizeHint(), as the painting cuts long
// text short instead of wrapping it.
QSize AnnouncementBannerCard::minimumSizeHint() const { return {120, sizeHint().height()}; }

void AnnouncementBannerCard::mousePressEvent(QMouseEvent* event) {
    // A post without an action is shown only: no press, no feedback.
    if (!isTappable()) {
        // Returning before the base class keeps isDown() false, so paintEvent() draws no tint, and
        // the ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void AnnouncementBannerCard::keyPressEvent(QKeyEvent* event) {
    if (isTappable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // click() emits clicked, so Enter runs the same callback as the mouse.
        click();
        return;
    }
    // The base class would press the button on Space, so the key is turned away here just as
    // mousePressEvent() turns away the mouse.
    if (!isTappable() && event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AnnouncementBannerCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const AnnouncementStyle style = announcementStyleOf(this, _post.kind);

    QPainterPath card;
    // A pen one pixel wide is centred on its path. The inset of half a pixel puts the border on
    // whole pixels and keeps its outer half inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, style.background);
    if (isDown()) painter.fillPath(card, row_painting::withAlpha(style.foreground, 0.08));
    painter.setPen(QPen(hasFocus() ? AppColors::primary : style.border, 1));
    painter.drawPath(card);

    painter.setFont(IconFont::font(22));
    painter.setPen(style.foreground);
    painter.drawText(QRect(kBannerPaddingX, 0, kBannerIconSide, height()), Qt::AlignCenter, IconFont::glyph(style.icon));

    const int left = kBannerPaddingX + kBannerIconSide + kBannerIconGap;
    // In a card 360 wide with a chevron, text runs from 16 + 24 + 12 = 52 to 360 - 16 - 22 = 322,
    // which leaves 270 pixels for the kind and the title.
    const int right = width() - kBannerPaddingX - (showsChevron() ? kBannerChevronWidth : 0);
    const int textHeight = kBannerFirstLineHeight + (lineCount() == 2 ? kBannerSummaryLineHeight : 0);
    int y = (height() - textHeight) / 2;

    // The kind label and the title share one baseline.
    const QFont titleFont = row_painting::pixelFont(14, QFont::DemiBold);
    painter.setFont(titleFont);
    const QFontMetrics titleMetrics = painter.fontMetrics();
    // Centres the title's ascent and descent in the 22 pixel line: with an ascent of 14 and a
    // descent of 4 the baseline lies (22 + 14 - 4) / 2 = 16 pixels below y.
    const int baseline = y + (kBannerFirstLineHeight + titleMetrics.ascent() - titleMetrics.descent()) / 2;
    painter.setFont(row_painting::pixelFont(12, QFont::Bold));
    // The kind is measured first and may use the full width; the title gets what remains. In a
    // very narrow card the difference turns negative, hence the floor of 0.
    const QString kind = painter.fontMetrics().elidedText(announcementKindLabel(_post.kind), Qt::ElideRight, std::max(0, right - left));
    painter.setPen(style.foreground);
    painter.drawText(QPoint(left, baseline), kind);
    const int titleLeft = left + painter.fontMetrics().horizontalAdvance(kind) + kBannerKindGap;
    painter.setFont(titleFont);
    painter.setPen(colours.textPrimary);
    const QString title = QString(_post.title).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(QPoint(titleLeft, baseline), titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, right - titleLeft)));
    y += kBannerFirstLineHeight;
    // A count of 2 also means that the summary is set and not empty, which the dereference below
    // relies on.
    if (lineCount() == 2) {
        painter.setFont(row_painting::pixelFont(12));
        painter.setPen(colours.textSecondary);
        row_painting::drawElided(painter, QRect(left, y, std::max(0, right - left), kBannerSummaryLineHeight),
                                 QString(*_post.summary).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }

    if (showsChevron()) {
        painter.setFont(IconFont::font(20));
        painter.setPen(style.foreground);
        painter.drawText(QRect(width() - kBannerPaddingX - kBannerChevronWidth, 0, kBannerChevronWidth, height()), Qt::AlignCenter,
                         IconFont::glyph(QStringLiteral("chevron_right")));
    }
}

}  // namespace quillet
