#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopExpenseEntryScreen : public StandInPage {
public:
    explicit DesktopExpenseEntryScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopExpenseEntryScreen"), arguments, parent) {}
};

}  // namespace quillet
