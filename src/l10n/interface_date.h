#pragma once

#include "l10n/app_language.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace quillet {

// The locale of the interface language in force: ko_KR, ja_JP or en_US, so
// that month and weekday names follow the language the screen speaks.
QLocale interfaceLocale();

// `date` written with the whole pattern of the interface language, one
// pattern per language in the usual date-pattern letters:
// {"M월 d일 (E)", "M月d日(E)", "MMM d (E)"}. Dates are never glued from pieces.
QString formatInterfaceDate(const QDate& date, const Texts3& patterns);

}  // namespace quillet
