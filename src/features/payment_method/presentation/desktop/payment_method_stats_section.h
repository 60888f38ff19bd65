#pragma once

#include "features/payment_method/domain/payment_method_breakdown.h"
#include "features/payment_method/domain/payment_method_scope_key.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillet {

class ProviderContainer;

// The "By payment method" block of report and statistics screens: per
// method of one ledger, what was spent from `start` to `end` and its share.
// With nothing to show it is hidden and takes no space.
class PaymentMethodStatsSection : public QWidget {
public:
    // Without a key the effective ledger scope decides (the personal ledger
    // until shared access is ready).
    PaymentMethodStatsSection(ProviderContainer& container, QDateTime start, QDateTime end,
                              std::optional<QSet<QString>> categoryIds = std::nullopt,
                              std::optional<PaymentMethodScopeKey> scope = std::nullopt, QWidget* parent = nullptr);

    const PaymentMethodScopeKey& scopeKey() const { return _args.scope; }
    // The rows' texts as shown: name, amount and percent, for tests.
    QStringList rowTexts() const;

private:
    void render();

    ProviderContainer& _container;
    PaymentMethodBreakdownArgs _args;
    QVBoxLayout* _rows = nullptr;
};

}  // namespace quillet
