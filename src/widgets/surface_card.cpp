/*
 * Creates a styled frame with a ready column layout; callers reach that column through the card's
 * layout().
 */
#include "widgets/surface_card.h"

#include "theme/app_colors.h"
#include "widgets/box_decoration.h"

#include <QFrame>
#include <QVBoxLayout>

namespace quillet {

QFrame* surfaceCard(const QString& objectName, QWidget* parent, const QMargins& margins) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    const AppColors& colours = AppColors::of(parent);
    // The selector names this one object, so the border and background do not pass on to widgets
    // inside the card.
    card->setStyleSheet(
        QStringLiteral("#%1 { %2 }").arg(objectName, BoxDecoration{colours.surface, 12, colours.border}.styleSheet()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    return card;
}

}  // namespace quillet
