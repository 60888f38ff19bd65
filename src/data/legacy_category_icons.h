#pragma once

#include <QHash>
#include <QString>

namespace quillet {

// Earlier category rows kept an emoji in the `emoji` column; today it holds
// an icon name. The 55 emoji those rows used, each with its icon name.
const QHash<QString, QString>& legacyCategoryIcons();

}  // namespace quillet
