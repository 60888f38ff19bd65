/*
 * Builds the icon and title row for a dialog and returns it for the caller to place.
 */
#include "features/settings/presentation/desktop/data_management_dialog_title.h"

#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

QHBoxLayout* dataManagementDialogTitle(QWidget* card, const QString& icon, const QColor& colour, const QString& title,
                                       const QString& titleName) {
    // Has no parent yet: the caller must add it to a layout. The labels belong to the card at
    // once.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* mark = new QLabel(card);
    mark->setPixmap(IconFont::icon(icon, colour, 24).pixmap(24, 24));
    row->addWidget(mark);
    row->addWidget(plainLabel(title, titleName, card, 17, QFont::DemiBold), 1);
    return row;
}

}  // namespace quillet
