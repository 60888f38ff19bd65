/*
 * Looks the colour up in a fixed table by exact name, with several names sharing one colour and
 * grey as the fallback.
 */
#include "features/dashboard/presentation/category_spending_color.h"

#include <QHash>

namespace quillet {

// The table is static, so it is filled on the first call and reused afterwards.
QColor getCategorySpendingColor(const QString& categoryName) {
    static const QHash<QString, QRgb> colours{
        {QStringLiteral("식비"), 0xFFEF4444},  {QStringLiteral("음식"), 0xFFEF4444},
        {QStringLiteral("카페"), 0xFF60A5FA},  {QStringLiteral("카페/디저트"), 0xFF60A5FA},
        {QStringLiteral("교통"), 0xFF8B5CF6},  {QStringLiteral("교통비"), 0xFF8B5CF6},
        {QStringLiteral("쇼핑"), 0xFFEC4899},  {QStringLiteral("생활"), 0xFF22C55E},
        {QStringLiteral("생활비"), 0xFF22C55E}, {QStringLiteral("의료"), 0xFFEF4444},
        {QStringLiteral("의료비"), 0xFFEF4444}, {QStringLiteral("문화"), 0xFF6366F1},
        {QStringLiteral("여가"), 0xFF6366F1},
    };
    // fromRgba keeps the alpha byte, so each entry needs its leading FF.
    return QColor::fromRgba(colours.value(categoryName, 0xFF6B7280));
}

}  // namespace quillet
