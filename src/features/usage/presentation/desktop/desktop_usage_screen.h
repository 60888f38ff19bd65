#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopUsageScreen : public StandInPage {
public:
    explicit DesktopUsageScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopUsageScreen"), arguments, parent) {}
};

}  // namespace quillet
