#pragma once

#include "features/payment_method/domain/payment_method_breakdown.h"
#include "features/payment_method/presentation/payment_method_options.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quillet {

// The "By payment method" block of report and statistics screens: per
// method of one ledger, what was spent from `start` to `end` and its share.
// With nothing to show it is hidden and takes no space.
class PaymentMethodStatsSection : public QWidget {
public:
    // Without a key the effective ledger scope decides (the personal ledger
    // until shared access is ready).
    // `startPaused`: nothing is read until setPaused(false).
    PaymentMethodStatsSection(ProviderContainer& container, QDateTime start, QDateTime end,
                              std::optional<QSet<QString>> categoryIds = std::nullopt,
                              std::optional<PaymentMethodScopeKey> scope = std::nullopt, QWidget* parent = nullptr,
                              bool startPaused = false);
    ~PaymentMethodStatsSection() override;

    const PaymentMethodScopeKey& scopeKey() const { return _args.scope; }
    // Paused, the section keeps what it shows and follows no change of the
    // data (a page pauses it while it is out of view); resumed, it reads
    // what changed or was let go meanwhile.
    void setPaused(bool paused);
    bool isPaused() const { return _paused; }
    // Another span, shown as a new section would show it: nothing of the
    // span before, hidden until its rows are read (on resuming when paused).
    void setRange(QDateTime start, QDateTime end);
    // The rows' texts as shown: name, amount and percent, for tests.
    QStringList rowTexts() const;

    // Where a span's totals come from: paymentMethodBreakdownProvider, unless
    // a page that holds the span's rows already gives a provider of the same
    // totals. Set while paused, before the first read.
    using TotalsSource = std::function<const FutureProvider<PaymentMethodTotals>&(const PaymentMethodBreakdownArgs&)>;
    void setTotalsSource(TotalsSource source) { _totalsSource = std::move(source); }

private:
    void listen();
    void render();
    void clearRows();

    ProviderContainer& _container;
    PaymentMethodBreakdownArgs _args;
    TotalsSource _totalsSource;
    // The totals listened to, read again by render().
    const FutureProvider<PaymentMethodTotals>* _totals = nullptr;
    QVBoxLayout* _rows = nullptr;
    std::optional<std::vector<PaymentMethodBreakdownRow>> _shown;
    Subscription _totalsSubscription;
    Subscription _resolverSubscription;
    bool _paused = false;
};

}  // namespace quillet
