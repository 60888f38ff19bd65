/*
 * Builds the action rows of a group and the card that stacks them. A tile is a single push button
 * with three labels laid out inside it, and the card adds tiles in call order, drawing the lines
 * between them. Colours are read from the theme once, at construction or when a tile is added.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_action_tile.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

// Without a colour the icon takes the primary colour and the label the normal text colour; a given
// colour replaces both, while the chevron stays secondary.
SharedLedgerActionTile::SharedLedgerActionTile(const QString& icon, const QString& label, std::optional<QColor> colour, QWidget* parent)
    : QPushButton(parent) {
    const AppColors& colours = AppColors::of(parent);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(52);
    setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:16px;text-align:left;}"
                                 "QPushButton:hover,QPushButton:focus{background:%1;}")
                      .arg(cssColour(colours.surfaceMuted)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 15, 16, 15);
    line->setSpacing(12);
    QLabel* glyph = colouredLine(IconFont::glyph(icon), QStringLiteral("action_tile_icon"), this, 20, QFont::Normal, colour.value_or(AppColors::primary));
    glyph->setFont(IconFont::font(20));
    QLabel* text = colouredLine(label, QStringLiteral("action_tile_label"), this, 15, QFont::DemiBold, colour.value_or(colours.textPrimary));
    // Plain text keeps a label that contains markup, such as "<b>", from being rendered as rich
    // text.
    text->setTextFormat(Qt::PlainText);
    QLabel* chevron = colouredLine(IconFont::glyph(QStringLiteral("chevron_right")), QString(), this, 20, QFont::Normal, colours.textSecondary);
    chevron->setFont(IconFont::font(20));
    // The labels let mouse events through, so hovering or clicking on them acts on the button
    // beneath.
    for (QLabel* part : {glyph, text, chevron}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(glyph);
    line->addWidget(text, 1);
    line->addWidget(chevron);
}

SharedLedgerActionGroupCard::SharedLedgerActionGroupCard(QWidget* parent) : QFrame(parent) {
    const AppColors& colours = AppColors::of(parent);
    setObjectName(QStringLiteral("shared_ledger_action_card"));
    // The rule selects by object name so that the border and radius do not spread to the tiles and
    // dividers inside.
    setStyleSheet(QStringLiteral("#shared_ledger_action_card{background:%1;border:1px solid %2;border-radius:16px;}")
                      .arg(cssColour(colours.surface), cssColour(colours.border)));
    _column = new QVBoxLayout(this);
    // The margin of 1 keeps the tiles from covering the card's border.
    _column->setContentsMargins(1, 1, 1, 1);
    _column->setSpacing(0);
}

// A divider goes in before each tile but the first, so three tiles get two dividers. The card
// becomes the tile's parent and so its owner.
void SharedLedgerActionGroupCard::addTile(SharedLedgerActionTile* tile) {
    if (_tiles++ > 0) {
        auto* divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("shared_ledger_action_divider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:%1;").arg(cssColour(AppColors::of(this).divider)));
        _column->addWidget(divider);
    }
    tile->setParent(this);
    _column->addWidget(tile);
}

}  // namespace quillet
