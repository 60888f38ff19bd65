#pragma once

#include "models/notification_settings.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The store of the one settings row. Errors (database, a value of the wrong
// kind) reach the caller.
class NotificationSettingsDataSource {
public:
    virtual ~NotificationSettingsDataSource() = default;

    // Row 1; when there is none, the default row is inserted and answered.
    virtual QCoro::Task<NotificationSettings> getSettings() = 0;
    // Writes the whole record over row 1: the number of rows changed, 0 when
    // row 1 does not exist (nothing is written then).
    virtual QCoro::Task<int> updateSettings(NotificationSettings settings) = 0;
};

}  // namespace quillet
