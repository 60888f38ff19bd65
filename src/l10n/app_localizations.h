#pragma once

#include "l10n/app_language.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace quillet {

// The texts that are built outside any screen (scheduled notifications), in
// the interface language. Screens carry their own literals and pick one with
// pick() / tr3. One concrete class per language: AppLocalizationsKo, ...Ja, ...En.
class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName) : _localeName(std::move(localeName)) {}
    virtual ~AppLocalizations() = default;

    // "en", "ja" or "ko": the canonical name this object was created for.
    const QString& localeName() const { return _localeName; }
    virtual AppLanguage language() const = 0;

    // The literal of this object's language among three.
    const QString& pick(const Texts3& texts) const { return texts.in(language()); }

    virtual QString notifChannelName() const = 0;
    virtual QString notifChannelDescription() const = 0;
    virtual QString notifMorningTitle() const = 0;
    virtual QString notifMorningBody() const = 0;
    virtual QString notifWeeklyTitle() const = 0;
    virtual QString notifWeeklyBody() const = 0;
    virtual QString notifMonthlyTitle() const = 0;
    virtual QString notifMonthlyBody() const = 0;

    // The evening reminder's titles, given the already formatted amount.
    virtual QString notifEveningTitle(const QString& remainingAmount) const = 0;
    virtual QString notifEveningTitleSpent(const QString& spentAmount) const = 0;
    virtual QString notifEveningTitleOverBudget(const QString& overAmount) const = 0;

    // The gift voucher reminder: "기프티콘 만료 D-3", "Coffee gifticon expires in 3 days!".
    virtual QString gifticonExpiryNotifTitle(int days) const = 0;
    virtual QString gifticonExpiryNotifBody(const QString& name, int days) const = 0;

    // The object of the interface language in force (currentLanguage()).
    static const AppLocalizations& of();

    // Whether the locale's language (canonical form) is one of en, ja, ko.
    static bool isSupported(const QLocale& locale);

private:
    QString _localeName;
};

// The supported locales, in this order: en, ja, ko.
const QList<QLocale>& supportedAppLocales();

// A new localisation object for the locale's language; any other language
// throws Error("AppLocalizations.delegate failed to load unsupported locale
// \"<name>\". ..."). Callers pass supported or resolved locales only.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// Makes `appLocale` the locale of the whole window: Qt's default locale and
// the interface language that screens and AppLocalizations::of() follow.
void installAppLocale(const QLocale& appLocale);

}  // namespace quillet
