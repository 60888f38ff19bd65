#pragma once

#include "l10n/app_language.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace quillet {

// A text around an inserted value: before + value + after.
struct TextAround {
    QString before;
    QString after;
    QString around(const QString& value) const { return before + value + after; }
};

// The texts of one language, as data: each language's class fills one.
struct AppLocalizationTexts {
    QString notifChannelName;
    QString notifChannelDescription;
    QString notifMorningTitle;
    QString notifMorningBody;
    QString notifWeeklyTitle;
    QString notifWeeklyBody;
    QString notifMonthlyTitle;
    QString notifMonthlyBody;
    TextAround eveningRemaining;   // around the remaining amount
    TextAround eveningSpent;       // around the amount spent today
    TextAround eveningOverBudget;  // around the amount over budget
    TextAround gifticonTitle;      // around the days
    TextAround gifticonBody;       // after the voucher's name, around the days
};

// The texts that are built outside any screen (scheduled notifications), in
// the interface language. Screens carry their own literals and pick one with
// pick() / tr3. One concrete class per language: AppLocalizationsKo, ...Ja, ...En.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "en", "ja" or "ko": the canonical name this object was created for.
    const QString& localeName() const { return _localeName; }
    AppLanguage language() const { return _language; }

    // The literal of this object's language among three.
    const QString& pick(const Texts3& texts) const { return texts.in(_language); }
    // The same among three UTF-8 literals.
    QString pick(const char* ko, const char* ja, const char* en) const {
        return QString::fromUtf8(_language == AppLanguage::Korean ? ko : _language == AppLanguage::Japanese ? ja : en);
    }

    const QString& notifChannelName() const { return _texts.notifChannelName; }
    const QString& notifChannelDescription() const { return _texts.notifChannelDescription; }
    const QString& notifMorningTitle() const { return _texts.notifMorningTitle; }
    const QString& notifMorningBody() const { return _texts.notifMorningBody; }
    const QString& notifWeeklyTitle() const { return _texts.notifWeeklyTitle; }
    const QString& notifWeeklyBody() const { return _texts.notifWeeklyBody; }
    const QString& notifMonthlyTitle() const { return _texts.notifMonthlyTitle; }
    const QString& notifMonthlyBody() const { return _texts.notifMonthlyBody; }

    // The evening reminder's titles, given the already formatted amount.
    QString notifEveningTitle(const QString& remainingAmount) const {
        return _texts.eveningRemaining.around(remainingAmount);
    }
    QString notifEveningTitleSpent(const QString& spentAmount) const { return _texts.eveningSpent.around(spentAmount); }
    QString notifEveningTitleOverBudget(const QString& overAmount) const {
        return _texts.eveningOverBudget.around(overAmount);
    }

    // The gift voucher reminder: "기프티콘 만료 D-3", "Coffee gifticon expires in 3 days!".
    QString gifticonExpiryNotifTitle(int days) const { return _texts.gifticonTitle.around(QString::number(days)); }
    QString gifticonExpiryNotifBody(const QString& name, int days) const {
        return name + _texts.gifticonBody.around(QString::number(days));
    }

    // The object of the interface language in force (currentLanguage()).
    static const AppLocalizations& of();
    // The same object, for holders that keep it (it lives as long as the program).
    static std::shared_ptr<const AppLocalizations> current();

    // Whether the locale's language (canonical form) is one of en, ja, ko.
    static bool isSupported(const QLocale& locale);

protected:
    AppLocalizations(QString localeName, AppLanguage language, const AppLocalizationTexts& texts)
        : _localeName(std::move(localeName)), _language(language), _texts(texts) {}

private:
    QString _localeName;
    AppLanguage _language;
    const AppLocalizationTexts& _texts;  // a static table of the subclass
};

// The supported locales, in this order: en, ja, ko.
const QList<QLocale>& supportedAppLocales();

// A new localisation object for the locale's language; any other language
// throws Error("AppLocalizations.delegate failed to load unsupported locale
// \"<name>\". ..."). Callers pass supported or resolved locales only.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale);
// The same, with the Korean object for a language that is not supported
// (texts built outside any screen must still have one).
std::shared_ptr<const AppLocalizations> lookupAppLocalizationsOrKorean(const QLocale& locale);

// Makes `appLocale` the locale of the whole window: Qt's default locale and
// the interface language that screens and AppLocalizations::of() follow.
void installAppLocale(const QLocale& appLocale);

}  // namespace quillet
