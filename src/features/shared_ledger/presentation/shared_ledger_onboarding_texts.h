#pragma once

#include <QString>

namespace quillet {

// The words of the explanations the shared-ledger gates show, in the
// current language. The load-failed view is headed by its screen's title.
struct SharedLedgerOnboardingText {
    QString icon;  // a glyph name of the icon font
    QString title;
    QString message;
    QString actionLabel;

    static SharedLedgerOnboardingText accountRequired();
    static SharedLedgerOnboardingText setupRequired();
    static SharedLedgerOnboardingText loadFailed(const QString& screenTitle);
    static SharedLedgerOnboardingText notAvailable();
};

}  // namespace quillet
