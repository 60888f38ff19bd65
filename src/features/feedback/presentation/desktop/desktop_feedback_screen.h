#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopFeedbackScreen : public StandInPage {
public:
    explicit DesktopFeedbackScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopFeedbackScreen"), arguments, parent) {}
};

}  // namespace quillet
