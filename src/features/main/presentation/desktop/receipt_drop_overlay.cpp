/*
 * Paints the drop hint shown over the window: a light wash, a dashed frame and a centred card with
 * an icon and two lines of text. It has no child widgets, and paintEvent works everything out from
 * the current size. It starts hidden, and showing and sizing it is left to its user.
 */
#include "features/main/presentation/desktop/receipt_drop_overlay.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QPainter>

namespace quillet {

ReceiptDropOverlay::ReceiptDropOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receipt_drop_overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ReceiptDropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = AppColors::primary;
    // 0x26 is 38 of 255, about 15 percent opacity, so the content stays visible beneath.
    wash.setAlpha(0x26);
    painter.fillRect(rect(), wash);
    painter.setPen(QPen(AppColors::primary, 3, Qt::DashLine));
    // The inset of 12 leaves room for the 3 pixel pen, whose outer edge lies 10.5 pixels inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(12, 12, -12, -12), 20, 20);

    const AppColors& colours = AppColors::of(this);
    // Half the card's size is subtracted from the centre: in a 1000 by 700 widget the card starts
    // at (320, 260). The three text rows use fixed offsets from its top, the last ending at 142 of
    // 180.
    const QRectF card(width() / 2.0 - 180, height() / 2.0 - 90, 360, 180);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.surface);
    painter.drawRoundedRect(card, 16, 16);
    painter.setPen(AppColors::primary);
    painter.setFont(IconFont::font(48));
    painter.drawText(QRectF(card.left(), card.top() + 18, card.width(), 56), Qt::AlignCenter,
                     IconFont::glyph(QStringLiteral("file_upload")));
    QFont title = font();
    title.setPixelSize(18);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(colours.textPrimary);
    painter.drawText(QRectF(card.left(), card.top() + 82, card.width(), 30), Qt::AlignCenter,
                     tr3(QStringLiteral("영수증을 여기에 놓으세요"), QStringLiteral("ここにレシートをドロップ"),
                         QStringLiteral("Drop your receipt here")));
    QFont hint = font();
    hint.setPixelSize(13);
    painter.setFont(hint);
    painter.setPen(colours.textSecondary);
    painter.drawText(QRectF(card.left(), card.top() + 116, card.width(), 26), Qt::AlignCenter,
                     tr3(QStringLiteral("지출 입력 화면으로 이동합니다"), QStringLiteral("支出入力画面に移動します"),
                         QStringLiteral("Opens the expense entry")));
}

}  // namespace quillet
