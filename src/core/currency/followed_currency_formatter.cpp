#include "core/currency/followed_currency_formatter.h"

#include "core/currency/currency_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

FollowedCurrencyFormatter::FollowedCurrencyFormatter(ProviderContainer& container, QObject* owner,
                                                     std::function<void()> onChange)
    : _current(std::make_shared<std::shared_ptr<const CurrencyFormatter>>(container.read(currencyFormatterProvider))),
      _onChange(std::make_shared<std::function<void()>>(std::move(onChange))) {
    // Shared cells: the holder may be moved or copied, the listener keeps
    // writing where the holder reads.
    container.listen(currencyFormatterProvider, owner,
                     [current = _current, callback = _onChange](const std::shared_ptr<const CurrencyFormatter>& next) {
                         if (!next || next == *current) return;
                         *current = next;
                         if (*callback) (*callback)();
                     });
}

}  // namespace quillet
