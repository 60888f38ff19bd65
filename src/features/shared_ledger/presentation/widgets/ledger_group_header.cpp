/*
 * Lays out an icon beside a title and a description, and paints a rounded tinted box behind them.
 * The texts and their colours are set once in the constructor; only the box is drawn on each
 * paint.
 */
#include "features/shared_ledger/presentation/widgets/ledger_group_header.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillet {

LedgerGroupHeader::LedgerGroupHeader(const QString& groupName, const QString& description, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ledger_group_header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ledger_group_header_icon"));
    icon->setPixmap(IconFont::icon(QStringLiteral("groups"), AppColors::primary, 24).pixmap(24, 24));
    // Keeps the icon level with the title instead of centring it against both lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    _title = colouredLine(tr3(QStringLiteral("현재 별도 가계부: "), QStringLiteral("現在のサブ家計簿: "), QStringLiteral("Current separate ledger: ")) +
                              groupName,
                          QStringLiteral("ledger_group_header_title"), this, 15, QFont::Bold, AppColors::of(this).textPrimary);
    column->addWidget(_title);
    _description = plainLabel(description, QStringLiteral("ledger_group_header_description"), this, 13);
    // The transparent background lets the box's tint show through behind the text.
    _description->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                    .arg(cssColour(AppColors::of(this).textSecondary)));
    column->addWidget(_description);
    // The stretch gives the texts all the width the icon leaves.
    row->addLayout(column, 1);
}

void LedgerGroupHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the outline whole: at
    // a width of 300 the path ends at 299.5 and the stroke covers 299 to 300.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(box, row_painting::withAlpha(AppColors::primary, 0.08));
    painter.setPen(QPen(row_painting::withAlpha(AppColors::primary, 0.20), 1));
    painter.drawPath(box);
}

}  // namespace quillet
