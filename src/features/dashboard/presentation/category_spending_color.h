#pragma once

#include <QColor>
#include <QString>

namespace quillet {

// The colour of a category's chip on the home, by its whole (Korean) name;
// grey for every other name.
QColor getCategorySpendingColor(const QString& categoryName);

}  // namespace quillet
