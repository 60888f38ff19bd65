#pragma once

#include "core/currency/currency_formatter.h"

#include <functional>
#include <memory>

class QObject;

namespace quillet {

class ProviderContainer;

// The current currency's formatter as a widget holds it: it takes the new one
// when the currency changes and then calls `onChange`, so the widget writes
// its amounts again from the state it already has instead of reading the
// ledger anew. The listening ends with `owner`.
class FollowedCurrencyFormatter {
public:
    FollowedCurrencyFormatter(ProviderContainer& container, QObject* owner, std::function<void()> onChange = {});

    // Called after the formatter has changed; set when the callback needs
    // members built after this one.
    void onChange(std::function<void()> callback) { *_onChange = std::move(callback); }

    const CurrencyFormatter* operator->() const { return _current->get(); }
    const CurrencyFormatter& operator*() const { return **_current; }
    const std::shared_ptr<const CurrencyFormatter>& shared() const { return *_current; }

private:
    std::shared_ptr<std::shared_ptr<const CurrencyFormatter>> _current;
    std::shared_ptr<std::function<void()>> _onChange;
};

}  // namespace quillet
