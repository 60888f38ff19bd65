#pragma once

#include "features/announcement/domain/app_content_enums.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace quillet {

// The look of a post kind on every announcement surface.
struct AnnouncementStyle {
    QString icon;  // an icon-font name
    QColor background;
    QColor border;
    QColor foreground;  // the icon and the kind label

    bool operator==(const AnnouncementStyle&) const = default;
};

// The kind's label in the interface language.
QString announcementKindLabel(AppContentKind kind);
// The kind's look in the theme of `context` (light or dark).
AnnouncementStyle announcementStyleOf(const QWidget* context, AppContentKind kind);
AnnouncementStyle announcementStyleOf(bool dark, AppContentKind kind);
// The kind's label as a small rounded chip in the kind's colours.
QLabel* announcementKindChip(AppContentKind kind, const QString& objectName, QWidget* parent);
// A post's "cta_label", or the language's "Learn more".
QString announcementCtaText(const std::optional<QString>& ctaLabel);

}  // namespace quillet
