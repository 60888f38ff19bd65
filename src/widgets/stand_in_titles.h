#pragma once

#include "l10n/app_language.h"

#include <QString>

namespace quillet {

// The title a person reads on the page of a screen not built yet, by the
// screen's class name; a general title for a name not in the table.
Texts3 standInTitle(const QString& className);

}  // namespace quillet
