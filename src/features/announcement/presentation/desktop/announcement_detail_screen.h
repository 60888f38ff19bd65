#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class AnnouncementDetailScreen : public StandInPage {
public:
    explicit AnnouncementDetailScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("AnnouncementDetailScreen"), arguments, parent) {}
};

}  // namespace quillet
