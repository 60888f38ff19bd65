#pragma once

#include "widgets/stand_in_page.h"

namespace quillet {

// Holds the place of this screen until it is built; the router and the
// scaffold already open it by name.
class DesktopBatchQueueScreen : public StandInPage {
public:
    explicit DesktopBatchQueueScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopBatchQueueScreen"), arguments, parent) {}
};

}  // namespace quillet
