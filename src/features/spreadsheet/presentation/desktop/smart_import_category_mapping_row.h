#pragma once

#include "models/category.h"

#include <QWidget>

#include <functional>

class QComboBox;

namespace quillet {

// A source category name that matched no app category, an arrow, and a
// drop-down of all categories (object name "smartImportCategory_" + name).
// A choice reports the category's id.
class SmartImportCategoryMappingRow : public QWidget {
public:
    SmartImportCategoryMappingRow(const QString& sourceName, const QList<Category>& categories,
                                  std::function<void(const QString& categoryId)> onChosen, QWidget* parent);

    // Shows the category of that id; no selection when none has it.
    void showCategory(const QString& categoryId);
    void setChoosable(bool choosable);
    QComboBox* dropDown() const { return _dropDown; }

private:
    QComboBox* _dropDown;
};

}  // namespace quillet
