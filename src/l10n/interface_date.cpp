/*
 * Writes dates in the interface language, taking both the pattern and the locale from
 * currentLanguage() so the two agree.
 */
#include "l10n/interface_date.h"

#include "core/time/date_pattern.h"

namespace quillet {

// The territory is fixed per language: a system set to en_GB still gets en_US.
QLocale interfaceLocale() {
    switch (currentLanguage()) {
        case AppLanguage::Korean: return QLocale(QLocale::Korean, QLocale::SouthKorea);
        case AppLanguage::Japanese: return QLocale(QLocale::Japanese, QLocale::Japan);
        case AppLanguage::English: break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString formatInterfaceDate(const QDate& date, const Texts3& patterns) {
    return formatDatePattern(date, patterns.current(), interfaceLocale());
}

}  // namespace quillet
