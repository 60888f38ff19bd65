#pragma once

#include "features/app_update/domain/app_update_config.h"

#include <functional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// Asks once per recommended version to update: the backend's image, title
// and message (or one default line), "Update Now" and "Later". Drawn over
// the window; a click beside it closes it like "Later".
class RecommendedUpdateDialog {
public:
    // `onClosed` runs once the dialog has closed, however it closed.
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, AppUpdateConfig config,
                                  std::function<void()> onClosed);
};

}  // namespace quillet
