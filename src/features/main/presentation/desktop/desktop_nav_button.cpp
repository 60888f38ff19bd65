/*
 * Draws one sidebar button from its destination and three flags: selected, extended and focused by
 * keyboard. An icon and a text label are child widgets that refresh restyles, while paintEvent
 * draws the tint, the hover and the focus ring beneath them. The two setters change a flag and
 * call refresh, which also asks for a repaint. The focus events keep track of how the focus came,
 * for paintEvent to use.
 */
#include "features/main/presentation/desktop/desktop_nav_button.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace quillet {

namespace {
// The first four tabs count from one, so index 2 gives "Ctrl+3"; a tab without a shortcut gives an
// empty text. The keys themselves are handled in DesktopScaffold::handleKeyPress, and the two must
// be changed together.
QString shortcutHint(DesktopNavTab tab) {
    const int index = static_cast<int>(tab);
    if (index <= 3) return QStringLiteral("Ctrl+%1").arg(index + 1);
    if (tab == DesktopNavTab::more) return QStringLiteral("Ctrl+,");
    return {};
}
}  // namespace

DesktopNavButton::DesktopNavButton(const DesktopNavDestination& destination, QWidget* parent)
    : QAbstractButton(parent), _destination(destination) {
    const int index = static_cast<int>(destination.tab);
    setObjectName(QStringLiteral("desktop_nav_%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    // A click selects without taking the focus, so no ring stays behind on
    // a tab the user left; Tab still reaches it.
    setFocusPolicy(Qt::TabFocus);
    // A click does not mark the button by itself; the selection comes only through setSelected.
    setCheckable(false);
    const QString hint = shortcutHint(destination.tab);
    setToolTip(hint.isEmpty() ? destination.label.current() : destination.label.current() + QStringLiteral(" · ") + hint);
    setAccessibleName(destination.label.current());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(12);
    _icon = new QLabel(this);
    _icon->setFont(IconFont::font(22));
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setFixedSize(24, 24);
    // The labels cover most of the button, so they let the mouse through for the click to reach
    // it.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _label = new QLabel(destination.label.current(), this);
    _label->setTextFormat(Qt::PlainText);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_icon);
    layout->addWidget(_label, 1);
    refresh();
}

void DesktopNavButton::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    // Another tab was chosen: this one no longer shows the keyboard's ring.
    if (!selected) _keyboardFocus = false;
    refresh();
}

// A hidden label takes no room in the layout, so the icon is centred in the narrow sidebar and set
// left again beside the label. sizeHint follows the same flag.
void DesktopNavButton::setExtended(bool extended) {
    _extended = extended;
    _label->setVisible(extended);
    layout()->setAlignment(_icon, extended ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    refresh();
}

void DesktopNavButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // The reason is known only in this event, so it is kept for paintEvent. Focus that comes back
    // with the window or is set by code shows no ring.
    _keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void DesktopNavButton::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

QSize DesktopNavButton::sizeHint() const { return QSize(_extended ? 196 : 56, 44); }

void DesktopNavButton::refresh() {
    const int index = static_cast<int>(_destination.tab);
    const AppColors& colours = AppColors::of(this);
    const QColor colour = _selected ? AppColors::primary : colours.textSecondary;
    // The icon's object name carries the state, so looking up "desktop_nav_0_selected" finds it
    // only while that tab is selected.
    _icon->setObjectName(_selected ? QStringLiteral("desktop_nav_%1_selected").arg(index)
                                   : QStringLiteral("desktop_nav_%1_icon").arg(index));
    _icon->setText(IconFont::glyph(_selected ? _destination.selectedIconName : _destination.iconName));
    _icon->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    QFont font = _label->font();
    font.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    _label->setFont(font);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg((_selected ? AppColors::primary : colours.textPrimary).name()));
    // The tint behind the labels is painted by the button itself, so it needs its own repaint when
    // the selection changes.
    update();
}

void DesktopNavButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (_selected) {
        QColor tint = AppColors::primary;
        tint.setAlpha(AppColors::of(this).isDark ? 0x4D : 0x26);
        painter.setBrush(tint);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(area, 12, 12);
    } else if (underMouse()) {
        // Hover shows only on a button that is not selected; the tint wins otherwise.
        painter.setBrush(AppColors::of(this).surfaceMuted);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(area, 12, 12);
    }
    if (hasFocus() && _keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppColors::primary, 2));
        // The pen is 2 wide and centred on the path, so an inset of 1 keeps the ring inside the
        // area.
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 12, 12);
    }
}

}  // namespace quillet
