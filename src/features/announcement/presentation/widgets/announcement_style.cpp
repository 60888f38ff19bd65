/*
 * Maps each post kind to a label in the interface language and to an icon with three colours, and
 * builds the chip from both. The overload taking a widget only looks up whether its theme is dark
 * and hands over to the one taking a bool, where the colours are chosen. The styles are plain
 * values computed on each call, with no state kept between calls.
 */
#include "features/announcement/presentation/widgets/announcement_style.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QLabel>

namespace quillet {

namespace {

// A brand colour over the page: a light wash, a firmer edge, the colour itself.
AnnouncementStyle tintedAnnouncementStyle(const QString& icon, QColor colour) {
    // The background and edge are the same colour at 8% and 18% opacity, so they blend with
    // whatever lies beneath. This is why these kinds need no separate dark palette.
    QColor background = colour, border = colour;
    background.setAlphaF(0.08f);
    border.setAlphaF(0.18f);
    return {icon, background, border, colour};
}

AnnouncementStyle urgentAnnouncementStyle(bool dark) {
    return dark ? AnnouncementStyle{QStringLiteral("campaign"), QColor(0x45, 0x0A, 0x0A), QColor(0x7F, 0x1D, 0x1D), QColor(0xFC, 0xA5, 0xA5)}
                : AnnouncementStyle{QStringLiteral("campaign"), QColor(0xFE, 0xF2, 0xF2), QColor(0xFE, 0xCA, 0xCA), QColor(0x99, 0x1B, 0x1B)};
}

}  // namespace

QString announcementKindLabel(AppContentKind kind) {
    switch (kind) {
    case AppContentKind::notice: return tr3(QStringLiteral("공지"), QStringLiteral("お知らせ"), QStringLiteral("Notice"));
    case AppContentKind::event: return tr3(QStringLiteral("이벤트"), QStringLiteral("イベント"), QStringLiteral("Event"));
    case AppContentKind::feature: return tr3(QStringLiteral("새 기능"), QStringLiteral("新機能"), QStringLiteral("New"));
    case AppContentKind::emergency: return tr3(QStringLiteral("긴급"), QStringLiteral("緊急"), QStringLiteral("Urgent"));
    case AppContentKind::maintenance:
        return tr3(QStringLiteral("점검"), QStringLiteral("メンテナンス"), QStringLiteral("Maintenance"));
    case AppContentKind::legal: return tr3(QStringLiteral("중요"), QStringLiteral("重要"), QStringLiteral("Important"));
    case AppContentKind::update: return tr3(QStringLiteral("업데이트"), QStringLiteral("アップデート"), QStringLiteral("Update"));
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a newly added kind.
    return {};
}

AnnouncementStyle announcementStyleOf(const QWidget* context, AppContentKind kind) {
    return announcementStyleOf(AppColors::of(context).isDark, kind);
}

AnnouncementStyle announcementStyleOf(bool dark, AppContentKind kind) {
    switch (kind) {
    case AppContentKind::notice:
        return dark ? AnnouncementStyle{QStringLiteral("info_outline"), QColor(0x2A, 0x2A, 0x2A), QColor(0x37, 0x41, 0x51), QColor(Qt::white)}
                    : AnnouncementStyle{QStringLiteral("info_outline"), QColor(0xF8, 0xFA, 0xFC), QColor(0xE2, 0xE8, 0xF0), QColor(0x11, 0x18, 0x17)};
    // Event and feature ignore `dark`; the other kinds choose between two fixed palettes.
    case AppContentKind::event: return tintedAnnouncementStyle(QStringLiteral("celebration"), QColor(0xA8, 0x55, 0xF7));
    case AppContentKind::feature: return tintedAnnouncementStyle(QStringLiteral("auto_awesome"), AppColors::primary);
    // These three kinds look the same and differ only in the text of announcementKindLabel().
    case AppContentKind::emergency:
    case AppContentKind::maintenance:
    case AppContentKind::legal: return urgentAnnouncementStyle(dark);
    case AppContentKind::update:
        return dark ? AnnouncementStyle{QStringLiteral("system_update"), QColor(0x42, 0x20, 0x06), QColor(0x78, 0x35, 0x0F), QColor(0xFC, 0xD3, 0x4D)}
                    : AnnouncementStyle{QStringLiteral("system_update"), QColor(0xFF, 0xFB, 0xEB), QColor(0xFE, 0xF3, 0xC7), QColor(0x92, 0x40, 0x0E)};
    }
    return {};
}

QLabel* announcementKindChip(AppContentKind kind, const QString& objectName, QWidget* parent) {
    // The theme is read from the parent once. The colours are then written into the style sheet,
    // so a chip that already exists does not follow a later theme change by itself.
    const AnnouncementStyle style = announcementStyleOf(parent, kind);
    auto* chip = new QLabel(announcementKindLabel(kind), parent);
    chip->setObjectName(objectName);
    // Without this QLabel guesses the format and could read a text as rich text.
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; color: %3; border-radius: 11px; "
                                       "padding: 2px 10px; font-size: 12px; font-weight: 700; }")
                            .arg(cssColour(style.background), cssColour(style.border), cssColour(style.foreground)));
    // The parent owns the chip, as usual for Qt widgets; the caller only places it in a layout.
    return chip;
}

QString announcementCtaText(const std::optional<QString>& ctaLabel) {
    // Only an absent label gets the fallback. One that is set is returned unchanged, even if it is
    // empty.
    if (ctaLabel) return *ctaLabel;
    return tr3(QStringLiteral("자세히 보기"), QStringLiteral("詳しく見る"), QStringLiteral("Learn more"));
}

}  // namespace quillet
