#pragma once

#include "l10n/app_language.h"

#include <QString>

namespace quillet {

// The user text of a category page message: the view model's English keys
// and the stores' failure texts in the user's language; anything else as it is.
QString localizeCategoryManagementMessage(AppLanguage language, const QString& message);

}  // namespace quillet
