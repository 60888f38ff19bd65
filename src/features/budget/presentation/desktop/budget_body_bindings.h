#pragma once

#include "core/shell/shell_providers.h"
#include "platform/state/provider_container.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

// Runs `reload` whenever the expense data version rises while `context` lives
// (not for the value it starts with).
inline void reloadWhenExpenseDataRises(ProviderContainer& container, QObject* context, std::function<void()> reload) {
    container.listen(
        expenseDataVersionProvider, context,
        [reload = std::move(reload), previous = std::make_shared<std::optional<int>>()](const int& version) {
            if (*previous && version > **previous) reload();
            *previous = version;
        },
        /*fireImmediately=*/true);
}

// Holds a screen's view model while the screen lives (listening keeps an
// auto-dispose value) and calls `render` for every state it publishes and
// for every new view model the provider makes.
template <typename ViewModel, typename Provider, typename Screen>
void bindViewModel(ProviderContainer& container, const Provider& provider, Screen* screen,
                   std::shared_ptr<ViewModel>& held, void (Screen::*render)()) {
    container.listen(
        provider, screen,
        [screen, &held, render](const std::shared_ptr<ViewModel>& viewModel) {
            if (held) QObject::disconnect(held.get(), nullptr, screen, nullptr);
            held = viewModel;
            QObject::connect(held.get(), &ViewModel::stateChanged, screen, render);
            (screen->*render)();
        },
        /*fireImmediately=*/true);
}

}  // namespace quillet
