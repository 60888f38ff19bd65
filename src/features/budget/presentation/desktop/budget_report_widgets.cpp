/*
 * Builds the small widgets a budget report is put together from. Each free function creates a
 * widget under the given parent and hands it back unplaced, so the caller adds it to a layout.
 * Colours are read from AppColors while building and baked into a style sheet. Status rows are
 * built on TappableRow, which turns a left click into the stored callback.
 */
#include "features/budget/presentation/desktop/budget_report_widgets.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quillet {

// The cursor test reads the member, because the parameter has already been moved from at this
// point.
TappableRow::TappableRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
    if (_onTap) setCursor(Qt::PointingHandCursor);
}

void TappableRow::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released outside does not count as a tap. An
    // unhandled release goes on to QWidget, which lets it travel to the parent.
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

QWidget* reportPanel(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    const AppColors& colours = AppColors::of(parent);
    // The #name selector keeps the border and fill on the frame itself; a bare rule would be
    // inherited by the child widgets too.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(name, colours.surface.name(), colours.border.name()));
    return frame;
}

QWidget* reportTintedPanel(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // Works on a copy, so the shared primary colour keeps its own alpha. The string goes through
    // cssColour because QColor::name() would drop the transparency.
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.06);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }").arg(name, cssColour(tint)));
    return frame;
}

QWidget* reportSectionTitle(const QString& name, const QString& icon, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    auto* glyph = new QLabel(IconFont::glyph(icon), row);
    glyph->setFont(IconFont::font(18));
    setLabelColour(glyph, AppColors::primary);
    layout->addWidget(glyph);
    layout->addWidget(plainLabel(text, name + QStringLiteral("_text"), row, 15, QFont::DemiBold), 1);
    return row;
}

QWidget* reportDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::of(parent).divider.name()));
    return line;
}

void setLabelColour(QLabel* label, const QColor& colour) {
    // Replaces whatever style sheet the label had, so other styling has to be part of the same
    // string or be set through the font.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

QWidget* reportStatusRow(const QString& name, const QString& label, const QString& value, std::function<void()> onTap,
                         std::optional<QColor> valueColour, QWidget* parent) {
    // Must be read before the move on the next line, which leaves onTap in an unspecified state.
    const bool tappable = bool(onTap);
    auto* row = new TappableRow(std::move(onTap), parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(mutedLabel(label, name + QStringLiteral("_label"), row), 1);
    QLabel* shown = plainLabel(value, name + QStringLiteral("_value"), row, 13, QFont::DemiBold);
    if (valueColour) setLabelColour(shown, *valueColour);
    layout->addWidget(shown);
    // The slot is added even without an action, as an empty label of the same fixed width, so the
    // values of tappable and plain rows line up.
    auto* slot = new QLabel(tappable ? IconFont::glyph(QStringLiteral("chevron_right")) : QString(), row);
    slot->setFont(IconFont::font(16));
    slot->setFixedWidth(18);
    layout->addWidget(slot);
    return row;
}

}  // namespace quillet
