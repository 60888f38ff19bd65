#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class IncomeEntryScreen : public StandInPage {
public:
    explicit IncomeEntryScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("IncomeEntryScreen"), arguments, parent) {}
};

}  // namespace quillet
