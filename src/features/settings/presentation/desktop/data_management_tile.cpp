/*
 * Draws an action row as a push button whose own text and icon stay empty; labels in a layout show
 * the content instead. The constructor builds them once, and restyle colours them from the
 * application palette, the accent and the enabled state. changeEvent calls restyle again when the
 * palette or that state changes, so colours should be set there and nowhere else.
 */
#include "features/settings/presentation/desktop/data_management_tile.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

DataManagementTile::DataManagementTile(const QString& objectName, const QString& icon, const QString& title,
                                       const QString& subtitle, QWidget* parent, std::optional<QColor> accent)
    : QPushButton(parent), _iconName(icon), _accent(accent) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    // The button has no text of its own, so a screen reader would otherwise find no name.
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(14);
    _icon = new QLabel(this);
    _icon->setFixedSize(24, 24);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = plainLabel(title, objectName + QStringLiteral("_title"), this, 15, QFont::Medium);
    _subtitle = plainLabel(subtitle, objectName + QStringLiteral("_subtitle"), this, 12);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _chevron = new QLabel(this);
    _chevron->setFixedSize(20, 20);
    row->addWidget(_chevron, 0, Qt::AlignVCenter);
    // The labels only show; the button takes every click.
    for (QLabel* label : {_icon, _title, _subtitle, _chevron}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Last, because restyle writes to all four labels.
    restyle();
}

// The button's own hint would measure its empty text and icon; the layout's covers the labels and
// margins.
QSize DataManagementTile::sizeHint() const { return layout()->sizeHint(); }

void DataManagementTile::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // Restyling changes the palette itself: the guard ends that loop.
    if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) && !_restyling) restyle();
}

void DataManagementTile::restyle() {
    _restyling = true;
    // The application's palette: this button's own one is changed by its
    // style sheet (a transparent window would read as the dark theme).
    const AppColors& colours = AppColors::of(nullptr);
    // The label colours are set explicitly and would not dim by themselves when the button is
    // disabled.
    const qreal fade = isEnabled() ? 1.0 : 0.45;
    auto faded = [fade](QColor colour) {
        // Scales the alpha the colour already has: 0.8 becomes 0.36 when disabled.
        colour.setAlphaF(colour.alphaF() * fade);
        return colour;
    };
    const QColor iconColour = faded(_accent.value_or(AppColors::primary));
    const QColor titleColour = faded(_accent.value_or(colours.textPrimary));
    // An accent colours the icon, title and subtitle alike; the chevron keeps the hint colour.
    const QColor subtitleColour = faded(_accent ? *_accent : colours.textSecondary);
    _icon->setPixmap(IconFont::icon(_iconName, iconColour, 24).pixmap(24, 24));
    _chevron->setPixmap(IconFont::icon(QStringLiteral("chevron_right"), faded(colours.textHint), 20).pixmap(20, 20));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(titleColour)));
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(subtitleColour)));
    // Keyboard focus gets the same background as hovering, since the border is removed.
    setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; background: transparent; text-align: left; }"
                                 "QPushButton:hover { background: %1; }"
                                 "QPushButton:focus { background: %1; }")
                      .arg(cssColour(colours.surfaceMuted)));
    _restyling = false;
}

}  // namespace quillet
