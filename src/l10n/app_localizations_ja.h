#pragma once

#include "l10n/app_localizations.h"

namespace quillet {

class AppLocalizationsJa final : public AppLocalizations {
public:
    AppLocalizationsJa() : AppLocalizations(QStringLiteral("ja")) {}
    AppLanguage language() const override { return AppLanguage::Japanese; }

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
