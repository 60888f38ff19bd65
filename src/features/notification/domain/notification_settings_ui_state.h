#pragma once

#include "models/notification_settings.h"

#include <QString>

#include <optional>

namespace quillet {

// What the notification settings page renders.
struct NotificationSettingsUiState {
    NotificationSettings settings;
    bool isLoading = true;
    std::optional<QString> errorMessage;

    // The settings and the loading flag keep their values when not given;
    // the message does not: every change that sets none clears the last one.
    NotificationSettingsUiState copyWith(std::optional<NotificationSettings> newSettings = std::nullopt,
                                         std::optional<bool> loading = std::nullopt,
                                         std::optional<QString> message = std::nullopt) const {
        return NotificationSettingsUiState{newSettings.value_or(settings), loading.value_or(isLoading), std::move(message)};
    }

    bool operator==(const NotificationSettingsUiState&) const = default;
};

}  // namespace quillet
