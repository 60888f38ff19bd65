#pragma once

#include "features/app_update/domain/update_check_result.h"

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// This version beside the latest desktop version, with a download button
// that is enabled only when the check found a configuration. Opened by the
// sidebar's update button; a click beside it closes it.
class DesktopUpdateDialog {
public:
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, DesktopLatestUpdateStatus status);
};

}  // namespace quillet
