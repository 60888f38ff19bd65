#pragma once

#include <QHash>
#include <QString>

namespace quillet {

// What a recipe is checked against: a sheet's column and row counts.
struct RecipeSheetShape {
    int maxCols = 0;
    int rowCount = 0;

    bool operator==(const RecipeSheetShape&) const = default;
};

// By sheet name.
using RecipeSheetShapes = QHash<QString, RecipeSheetShape>;

}  // namespace quillet
