#pragma once

#include "l10n/app_localizations.h"

namespace quillet {

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
    AppLanguage language() const override { return AppLanguage::English; }

    QString notifChannelName() const override;
    QString notifChannelDescription() const override;
    QString notifMorningTitle() const override;
    QString notifMorningBody() const override;
    QString notifWeeklyTitle() const override;
    QString notifWeeklyBody() const override;
    QString notifMonthlyTitle() const override;
    QString notifMonthlyBody() const override;
    QString notifEveningTitle(const QString& remainingAmount) const override;
    QString notifEveningTitleSpent(const QString& spentAmount) const override;
    QString notifEveningTitleOverBudget(const QString& overAmount) const override;
    QString gifticonExpiryNotifTitle(int days) const override;
    QString gifticonExpiryNotifBody(const QString& name, int days) const override;
};

}  // namespace quillet
