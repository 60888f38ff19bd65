/*
 * Maps emoji to icon names through a hash built once, on first use, from a table of code points.
 */
#include "data/legacy_category_icons.h"

#include <initializer_list>

namespace quillet {

namespace {
// Asks for the emoji form of a character that can also be shown as plain text.
constexpr char32_t kVariationSelector = 0xFE0F;

// Code points above 0xFFFF become two UTF-16 units, so 0x1F37D with the selector gives a string of
// length 3.
QString emoji(std::initializer_list<char32_t> codePoints) {
    return QString::fromUcs4(codePoints.begin(), qsizetype(codePoints.size()));
}
}  // namespace

// Keys match exactly: 0x2708 without its selector isn't found. Callers must handle emoji that
// aren't listed.
const QHash<QString, QString>& legacyCategoryIcons() {
    static const QHash<QString, QString> icons = [] {
        struct Entry {
            const char* iconName;
            std::initializer_list<std::initializer_list<char32_t>> keys;
        };
        // Grouped by icon for easy editing; the loop below turns this round into one hash entry
        // for each emoji.
        const std::initializer_list<Entry> entries{
            {"restaurant", {{0x1F37D, kVariationSelector}, {0x1F374}, {0x1F355}, {0x1F35C}, {0x1F370}, {0x1F382}}},
            {"local_cafe", {{0x2615}}},
            {"directions_car", {{0x1F697}, {0x26FD}, {0x1F687}, {0x1F68C}}},
            {"flight", {{0x2708, kVariationSelector}}},
            {"shopping_bag", {{0x1F6D2}, {0x1F45C}}},
            {"shopping_cart", {{0x1F3EA}}},
            {"checkroom", {{0x1F455}, {0x1F457}, {0x1F45F}}},
            {"home", {{0x1F3E0}, {0x1F4A1}, {0x1F50C}, {0x1F6C1}, {0x1F6CB, kVariationSelector}}},
            {"medical_services", {{0x1F3E5}, {0x1F48A}, {0x1F489}, {0x1F637}, {0x1FA7A}}},
            {"liquor", {{0x1F37A}}},
            {"fitness_center", {{0x1F3C3}}},
            {"theater_comedy", {{0x1F3AC}, {0x1F3B5}, {0x1F389}}},
            {"palette", {{0x1F3AE}}},
            {"phone_iphone", {{0x1F4F1}, {0x1F4BB}, {0x1F3A7}, {0x1F4F7}, {0x1F50B}}},
            {"school", {{0x1F4DA}, {0x270F, kVariationSelector}, {0x1F4D6}, {0x1F393}, {0x1F4DD}, {0x1F3EB}}},
            {"card_giftcard", {{0x1F381}, {0x1F49D}, {0x1F490}}},
            {"savings", {{0x1F4B0}, {0x1F3E6}, {0x1F4CA}, {0x1F4B3}}},
            {"content_cut", {{0x1F484}}},
            {"more_horiz", {{0x1F4CB}, {0x1F4C1}}},
        };
        QHash<QString, QString> map;
        // An emoji listed twice would keep the icon of its last entry, as insert() replaces the
        // earlier value.
        for (const auto& entry : entries)
            for (const auto& key : entry.keys) map.insert(emoji(key), QString::fromLatin1(entry.iconName));
        return map;
    }();
    return icons;
}

}  // namespace quillet
