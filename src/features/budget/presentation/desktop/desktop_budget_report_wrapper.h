#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopBudgetReportWrapper : public StandInPage {
public:
    explicit DesktopBudgetReportWrapper(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopBudgetReportWrapper"), arguments, parent) {}
};

}  // namespace quillet
