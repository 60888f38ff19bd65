#pragma once

#include <QLocale>
#include <QString>

namespace quillet {

// The three languages of the interface. Anything that is not Korean or
// Japanese is shown in English.
enum class AppLanguage { Korean, Japanese, English };

AppLanguage languageForLocale(const QLocale& locale);

// The language in force: the operating system's (QLocale's default), unless a
// test or the settings set another.
AppLanguage currentLanguage();
void setCurrentLanguage(AppLanguage language);

// One text in the three languages; a screen keeps a table of these and shows
// the one of the current language.
struct Texts3 {
    QString ko;
    QString ja;
    QString en;

    const QString& in(AppLanguage language) const {
        switch (language) {
            case AppLanguage::Korean: return ko;
            case AppLanguage::Japanese: return ja;
            case AppLanguage::English: break;
        }
        return en;
    }
    const QString& current() const { return in(currentLanguage()); }
};

// Picks among three literals by the current language: tr3(u"저장", u"保存", u"Save").
inline QString tr3(const QString& ko, const QString& ja, const QString& en) {
    return Texts3{ko, ja, en}.current();
}

}  // namespace quillet
