#pragma once

#include "l10n/app_language.h"

#include <QColor>
#include <QString>

#include <vector>

namespace quillet {

// One square item of the More tab's grid.
struct MoreMenuItem {
    QString id;        // analytics "menu_item"
    Texts3 label;
    QString iconName;
    QColor color;
    QString location;  // pushed on tap
    bool showsNewDot = false;
};

// What decides the optional items; read afresh on every build.
struct MoreMenuInputs {
    bool rateLimitEnabled = false;
    bool showCurrencySelection = false;
    bool moreTabSelected = false;
    bool announcementBadge = false;
};

std::vector<MoreMenuItem> moreMenuItems(const MoreMenuInputs& inputs);

// Six columns when the grid has more than 800 pixels, else four.
int moreMenuColumnCount(int gridWidth);

}  // namespace quillet
