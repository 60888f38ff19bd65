/*
 * Maps a stored icon name, or an emoji from older data, to the colours of its tile. Lookups try
 * the icon table by name first and then translate the string through the emoji table and search
 * again. resolve adds a fallback so that drawing code gets an entry in every case. The tables are
 * function statics built on first use, so the pointers and references handed out stay valid while
 * the program runs.
 */
#include "theme/category_icons.h"

#include <QHash>

namespace quillet {

namespace {

QColor rgb(QRgb value) { return QColor::fromRgb(value); }
// fromRgb ignores the top byte of the value and gives an opaque colour, so the alpha has to be set
// separately.
QColor translucent(QRgb value, int alpha) {
    QColor colour = QColor::fromRgb(value);
    colour.setAlpha(alpha);
    return colour;
}
// Alphas out of 255: 0x33 is 51, or 20 %, and 0x4D is 77, or about 30 %.
constexpr int k20 = 0x33;
constexpr int k30 = 0x4D;

// Written as one name with its emoji but stored the other way round, one key per emoji, so that a
// lookup is a single hash access. Each name used here must also be in all(), or getByIconName
// finds nothing for its emoji.
const QHash<QString, QString>& legacyEmoji() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        auto add = [&map](const char* name, std::initializer_list<const char*> emoji) {
            // The emoji need fromUtf8; the names are plain ASCII. An emoji listed twice would keep
            // the name inserted last. Keys match exactly, including any variation selector in the
            // literal.
            for (const char* e : emoji) map.insert(QString::fromUtf8(e), QString::fromLatin1(name));
        };
        add("restaurant", {"🍽️", "🍴", "🍕", "🍜", "🍰", "🎂"});
        add("local_cafe", {"☕"});
        add("directions_car", {"🚗", "⛽", "🚇", "🚌"});
        add("flight", {"✈️"});
        add("shopping_bag", {"🛒", "👜"});
        add("shopping_cart", {"🏪"});
        add("checkroom", {"👕", "👗", "👟"});
        add("home", {"🏠", "💡", "🔌", "🛁", "🛋️"});
        add("medical_services", {"🏥", "💊", "💉", "😷", "🩺"});
        add("liquor", {"🍺"});
        add("fitness_center", {"🏃"});
        add("theater_comedy", {"🎬", "🎵", "🎉"});
        add("palette", {"🎮"});
        add("phone_iphone", {"📱", "💻", "🎧", "📷", "🔋"});
        add("school", {"📚", "✏️", "📖", "🎓", "📝", "🏫"});
        add("card_giftcard", {"🎁", "💝", "💐"});
        add("savings", {"💰", "🏦", "📊", "💳"});
        add("content_cut", {"💄"});
        add("more_horiz", {"📋", "📁"});
        return map;
    }();
    return table;
}

}  // namespace

const std::vector<CategoryIconData>& CategoryIcons::all() {
    // The order matters: selectableIconNames passes it on, and resolve takes the last row as its
    // fallback, so new rows go before "more_horiz". Names must be unique, because a lookup stops
    // at the first match.
    static const std::vector<CategoryIconData> table{
        {QStringLiteral("payments"), rgb(0xD97706), rgb(0xFFFBEB), translucent(0x78350F, k20)},
        {QStringLiteral("restaurant"), rgb(0xEF4444), rgb(0xFEF2F2), translucent(0x7F1D1D, k20)},
        {QStringLiteral("local_cafe"), rgb(0xEA580C), rgb(0xFFF7ED), translucent(0x7C2D12, k20)},
        {QStringLiteral("directions_car"), rgb(0x3B82F6), rgb(0xEFF6FF), translucent(0x1E3A8A, k20)},
        {QStringLiteral("shopping_bag"), rgb(0xA855F7), rgb(0xFAF5FF), translucent(0x3B0764, k20)},
        {QStringLiteral("groups"), rgb(0x6366F1), rgb(0xEEF2FF), translucent(0x312E81, k20)},
        {QStringLiteral("fitness_center"), rgb(0x059669), rgb(0xECFDF5), translucent(0x064E3B, k20)},
        {QStringLiteral("liquor"), rgb(0xF43F5E), rgb(0xFFF1F2), translucent(0x881337, k20)},
        {QStringLiteral("shopping_cart"), rgb(0x0D9488), rgb(0xF0FDFA), translucent(0x134E4A, k20)},
        {QStringLiteral("home"), rgb(0xC2410C), translucent(0xFFEDD5, k30), translucent(0x7C2D12, k20)},
        {QStringLiteral("medical_services"), rgb(0x2563EB), translucent(0xDBEAFE, k30), translucent(0x1E3A8A, k20)},
        {QStringLiteral("card_giftcard"), rgb(0xD97706), rgb(0xFFFBEB), translucent(0x78350F, k20)},
        {QStringLiteral("savings"), rgb(0x00B4B4), rgb(0xF0FDFA), translucent(0x134E4A, k20)},
        {QStringLiteral("content_cut"), rgb(0xEC4899), rgb(0xFDF2F8), translucent(0x831843, k20)},
        {QStringLiteral("school"), rgb(0x0284C7), rgb(0xF0F9FF), translucent(0x0C4A6E, k20)},
        {QStringLiteral("checkroom"), rgb(0xD946EF), rgb(0xFDF4FF), translucent(0x701A75, k20)},
        {QStringLiteral("receipt_long"), rgb(0x475569), rgb(0xF1F5F9), rgb(0x1E293B)},
        {QStringLiteral("phone_iphone"), rgb(0x0891B2), rgb(0xECFEFF), translucent(0x164E63, k20)},
        {QStringLiteral("palette"), rgb(0x16A34A), rgb(0xF0FDF4), translucent(0x166534, k20)},
        {QStringLiteral("security"), rgb(0x6B7280), rgb(0xF9FAFB), rgb(0x1F2937)},
        {QStringLiteral("pets"), rgb(0xF59E0B), rgb(0xFFFBEB), translucent(0x78350F, k20)},
        {QStringLiteral("flight"), rgb(0x2563EB), rgb(0xEFF6FF), translucent(0x1E3A8A, k20)},
        {QStringLiteral("theater_comedy"), rgb(0x8B5CF6), rgb(0xF5F3FF), translucent(0x4C1D95, k20)},
        {QStringLiteral("autorenew"), rgb(0x0D9488), rgb(0xF0FDFA), translucent(0x134E4A, k20)},
        {QStringLiteral("child_care"), rgb(0xFB923C), rgb(0xFFF7ED), translucent(0x7C2D12, k20)},
        {QStringLiteral("more_horiz"), rgb(0x94A3B8), rgb(0xF8FAFC), rgb(0x1E293B)},
    };
    return table;
}

const QStringList& CategoryIcons::selectableIconNames() {
    static const QStringList names = [] {
        QStringList result;
        for (const auto& entry : all()) {
            // Left out of the choice only; getByIconName still finds "payments", so a category
            // that carries it is drawn with its own colours.
            if (entry.iconName != QLatin1String("payments")) result << entry.iconName;
        }
        return result;
    }();
    return names;
}

std::optional<QString> CategoryIcons::iconNameForLegacyEmoji(const QString& emoji) {
    auto it = legacyEmoji().find(emoji);
    if (it == legacyEmoji().end()) return std::nullopt;
    return *it;
}

// Returns null for a missing name and for a string that is neither a name nor a listed emoji. For
// example, "🍕" matches no row, is translated to "restaurant", and the second search returns that
// row with the colour 0xEF4444.
const CategoryIconData* CategoryIcons::getByIconName(const std::optional<QString>& iconName) {
    if (!iconName) return nullptr;
    auto find = [](const QString& name) -> const CategoryIconData* {
        for (const auto& entry : all()) {
            if (entry.iconName == name) return &entry;
        }
        return nullptr;
    };
    // Names go first, so the emoji table is consulted only for strings that are not icon names.
    if (const auto* entry = find(*iconName)) return entry;
    if (auto mapped = iconNameForLegacyEmoji(*iconName)) return find(*mapped);
    return nullptr;
}

const CategoryIconData& CategoryIcons::resolve(const std::optional<QString>& iconName) {
    if (const auto* entry = getByIconName(iconName)) return *entry;
    // Relies on the table not being empty and on "more_horiz" staying last.
    return all().back();
}

}  // namespace quillet
