#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopCategoryDetailScreen : public StandInPage {
public:
    explicit DesktopCategoryDetailScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopCategoryDetailScreen"), arguments, parent) {}
};

}  // namespace quillet
