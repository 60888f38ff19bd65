/*
 * Lays out one currency row and reports when the user picks it, by left click or by Space, Return
 * or Enter. Picking only emits chosen with the code; the tile does not mark itself, so the
 * listener has to call setCurrent on both the old and the new tile.
 */
#include "features/settings/presentation/desktop/currency_tile.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quillet {

CurrencyTile::CurrencyTile(const QString& code, const QString& flag, const QString& name, QWidget* parent)
    : QFrame(parent), _code(code) {
    // setCurrent uses this name as its style sheet selector, so it must be set before that call.
    // EUR gives the rule "#currency_tile_EUR", which keeps the border off the labels inside.
    setObjectName(QStringLiteral("currency_tile_") + code);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* flagLabel = new QLabel(flag, this);
    flagLabel->setObjectName(QStringLiteral("currency_flag"));
    QFont flagFont(QStringLiteral("Noto Color Emoji"));
    flagFont.setPixelSize(28);
    flagLabel->setFont(flagFont);
    row->addWidget(flagLabel);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(code, QStringLiteral("currency_code"), this, 16, QFont::Bold));
    texts->addWidget(plainLabel(name, QStringLiteral("currency_name"), this, 13));
    row->addLayout(texts, 1);
    _check = new QLabel(IconFont::glyph(QStringLiteral("check_circle")), this);
    _check->setObjectName(QStringLiteral("currency_check"));
    _check->setFont(IconFont::font(24));
    _check->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    row->addWidget(_check);
    // Comes last because it needs _check; it also gives the tile its first border.
    setCurrent(false);
}

void CurrencyTile::setCurrent(bool current) {
    _current = current;
    _check->setVisible(current);
    const AppColors& colours = AppColors::of(this);
    const BoxDecoration box{colours.surface, 12, current ? AppColors::primary : colours.border, current ? 2.0 : 1.0};
    setStyleSheet(QStringLiteral("#%1 { %2 }").arg(objectName(), box.styleSheet()));
}

void CurrencyTile::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the tile and released outside does not choose it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT chosen(_code);
    QFrame::mouseReleaseEvent(event);
}

void CurrencyTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT chosen(_code);
        // The base class is skipped, so the key counts as handled here and does not travel on to
        // the parent.
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace quillet
