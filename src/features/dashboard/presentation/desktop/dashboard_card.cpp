/*
 * Lays out the common card frame and paints its background. The constructor builds a header row
 * and an empty body; users add content through body() and fill the header's free slots with
 * setSubtitle and setTrailing.
 */
#include "features/dashboard/presentation/desktop/dashboard_card.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

DashboardCard::DashboardCard(const QString& title, const QString& iconName, const QString& objectName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    _header = new QHBoxLayout;
    _header->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(iconName), this);
    icon->setFont(IconFont::font(18));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::primary)));
    _header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Child names derive from the card's own: a card named "x" has "x_title" and "x_subtitle".
    titles->addWidget(plainLabel(title, objectName + QStringLiteral("_title"), this, 15, QFont::DemiBold));
    _subtitle = mutedLabel(QString(), objectName + QStringLiteral("_subtitle"), this);
    _subtitle->hide();
    titles->addWidget(_subtitle);
    // The stretch gives the titles all spare width, which pushes a widget added by setTrailing to
    // the right end.
    _header->addLayout(titles, 1);
    column->addLayout(_header);

    _body = new QVBoxLayout;
    _body->setSpacing(0);
    column->addLayout(_body);
}

void DashboardCard::setSubtitle(const std::optional<QString>& subtitle) {
    _subtitle->setText(subtitle.value_or(QString()));
    // Hiding the label frees its space in the header; an empty string that is present would still
    // keep the line.
    _subtitle->setVisible(subtitle.has_value());
}

// The layout makes the button a child of the card. It is appended, so a second call adds another
// button beside the first.
void DashboardCard::setTrailing(QWidget* button) { _header->addWidget(button, 0, Qt::AlignTop); }

void DashboardCard::paintEvent(QPaintEvent*) {
    const AppColors& colours = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(colours.surface);
    // The half-pixel inset puts the 1-wide outline on whole pixels inside the widget: at width 300
    // the path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

}  // namespace quillet
