#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopDashboardWrapper : public StandInPage {
public:
    explicit DesktopDashboardWrapper(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopDashboardWrapper"), arguments, parent) {}
};

}  // namespace quillet
