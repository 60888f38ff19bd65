/*
 * Lays out one source name beside a category drop-down. The category id travels as item data: the
 * constructor stores it, a user's choice hands it to the callback, and showCategory looks it up to
 * set the selection from outside.
 */
#include "features/spreadsheet/presentation/desktop/smart_import_category_mapping_row.h"

#include "theme/app_colors.h"
#include "theme/category_icons.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace quillet {

SmartImportCategoryMappingRow::SmartImportCategoryMappingRow(const QString& sourceName, const QList<Category>& categories,
                                                             std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("smartImportMappingRow_") + sourceName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);

    QLabel* name = plainLabel(sourceName, QStringLiteral("smartImportMappingSource"), this, 14);
    name->setWordWrap(false);
    // Ignoring the label's width hint lets a long name be clipped instead of widening the row.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1);

    auto* arrow = new QLabel(this);
    arrow->setPixmap(IconFont::icon(QStringLiteral("arrow_forward"), AppColors::of(this).textSecondary, 16).pixmap(16, 16));
    row->addWidget(arrow);

    _dropDown = new QComboBox(this);
    _dropDown->setObjectName(QStringLiteral("smartImportCategory_") + sourceName);
    for (const Category& category : categories) {
        const CategoryIconData& icon = CategoryIcons::resolve(category.emoji);
        _dropDown->addItem(IconFont::icon(icon.iconName, icon.color, 16), category.name, category.id);
    }
    // A combo box selects its first item when it is filled, so this clears it; otherwise an
    // unmapped name would appear to have a category.
    _dropDown->setCurrentIndex(-1);
    row->addWidget(_dropDown, 1);
    // The activated signal comes from user action only, so selections set in code never reach
    // onChosen.
    connect(_dropDown, &QComboBox::activated, this, [this, onChosen = std::move(onChosen)](int index) {
        if (index >= 0) onChosen(_dropDown->itemData(index).toString());
    });
}

void SmartImportCategoryMappingRow::showCategory(const QString& categoryId) {
    // Listeners attached through dropDown() hear nothing of this change; signals resume on return.
    const QSignalBlocker quiet(_dropDown);
    // An unknown id gives -1, which clears the selection.
    _dropDown->setCurrentIndex(_dropDown->findData(categoryId));
}

void SmartImportCategoryMappingRow::setChoosable(bool choosable) { _dropDown->setEnabled(choosable); }

}  // namespace quillet
