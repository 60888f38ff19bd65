#pragma once

#include "l10n/app_language.h"

#include <QString>

namespace quillet {

// The user text of a failed custom budget save: a refused write, a name that
// is taken, or that it could not be saved.
QString localizeCustomBudgetSaveFailure(AppLanguage language, const QString& message);

}  // namespace quillet
