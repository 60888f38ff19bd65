#pragma once

#include "features/spreadsheet/domain/recipe_parse_result.h"

#include <QWidget>

namespace quillet {

class CurrencyFormatter;

// One entry of the dry run: "MM-dd", the label (store, else category, else
// "-") on one line, an income badge, and the whole amount in the user's
// currency. Texts from the file are plain text.
class SmartImportPreviewRow : public QWidget {
public:
    SmartImportPreviewRow(const RecipeEntry& entry, const CurrencyFormatter& formatter, QWidget* parent);

    static QString labelOf(const RecipeEntry& entry);
};

}  // namespace quillet
