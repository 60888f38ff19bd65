#pragma once

#include "features/app_update/domain/update_check_result.h"
#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of the forced-update screen until it is built; the root
// already puts it in place of the whole main application.
class ForceUpdateScreen : public StandInPage {
public:
    explicit ForceUpdateScreen(const AppUpdateConfig& config, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("ForceUpdateScreen"),
                      {{QStringLiteral("latestVersion"), config.latestVersion},
                       {QStringLiteral("minimumVersion"), config.minimumVersion}},
                      parent) {
        setObjectName(QStringLiteral("ForceUpdateScreen"));
    }
};

}  // namespace quillet
