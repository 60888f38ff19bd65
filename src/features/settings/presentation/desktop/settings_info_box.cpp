/*
 * Builds the tinted box of icon and text as one function, with layout, colours and derived object
 * names in one place. The box belongs to the given parent, but the caller still has to place it in
 * a layout.
 */
#include "features/settings/presentation/desktop/settings_info_box.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillet {

QFrame* settingsInfoBox(const QString& objectName, const QString& icon, const QString& title, const QString& text,
                        QWidget* parent) {
    QColor tint = AppColors::primary;
    // Changes the alpha of a copy; the shared primary colour stays opaque.
    tint.setAlphaF(0.1);
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    // objectName also serves as the style selector, so it must be a valid id there.
    box->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(objectName, BoxDecoration{tint, 12, std::nullopt}.styleSheet()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* glyph = new QLabel(IconFont::glyph(icon), box);
    // Without a title the icon shrinks from 24 to 20 to suit the lone text.
    glyph->setFont(IconFont::font(title.isEmpty() ? 20 : 24));
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primaryDark.name()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    if (!title.isEmpty()) texts->addWidget(plainLabel(title, objectName + QStringLiteral("_title"), box, 15, QFont::DemiBold));
    QLabel* body = plainLabel(text, objectName + QStringLiteral("_text"), box, 13);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primaryDark.name()));
    texts->addWidget(body);
    row->addLayout(texts, 1);
    return box;
}

}  // namespace quillet
