#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillet {

// How one category icon is drawn: its glyph, the glyph's colour and the tile
// behind it in each theme.
struct CategoryIconData {
    QString iconName;
    QColor color;
    QColor lightBackground;
    QColor darkBackground;
};

// The fixed table of category icons. A category stores only the icon name;
// older rows still hold an emoji, which is mapped to a name when drawn.
class CategoryIcons {
public:
    static const std::vector<CategoryIconData>& all();  // in table order
    // The selectable names: the table without "payments"; the last one,
    // "more_horiz", is the fallback of every lookup that finds nothing.
    static const QStringList& selectableIconNames();
    // The entry of that name, or of the name an old emoji stands for; none
    // when neither exists.
    static const CategoryIconData* getByIconName(const std::optional<QString>& iconName);
    // The entry to draw: the lookup's entry, or "more_horiz".
    static const CategoryIconData& resolve(const std::optional<QString>& iconName);
    static std::optional<QString> iconNameForLegacyEmoji(const QString& emoji);
};

}  // namespace quillet
