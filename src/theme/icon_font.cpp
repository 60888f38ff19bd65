/*
 * Finds the Material icon font on disk, registers it with Qt and turns glyph names into text,
 * fonts and icons. The family name reported by Qt is the only mutable state: while it is empty,
 * the font counts as not loaded. font() tries to load first, so callers need no set order, and
 * icon() combines font() and glyph() into a pixmap. A QApplication must exist before loading or
 * drawing.
 */
#include "theme/icon_font.h"

#include "base/log.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace quillet {

namespace {

// Code points of the glyphs this program draws, from the font's own table.
const QHash<QString, char32_t>& codePoints() {
    // A name missing here is still usable, because glyph() then returns the name itself. The value
    // 0 is reserved for "unknown" and must not be entered. The values lie in Unicode's private use
    // area, so they mean something only in this font.
    static const QHash<QString, char32_t> table{
        {QStringLiteral("payments"), 0xef63},         {QStringLiteral("restaurant"), 0xe56c},
        {QStringLiteral("local_cafe"), 0xe541},       {QStringLiteral("directions_car"), 0xe531},
        {QStringLiteral("shopping_bag"), 0xf1cc},     {QStringLiteral("groups"), 0xf233},
        {QStringLiteral("fitness_center"), 0xeb43},   {QStringLiteral("liquor"), 0xea60},
        {QStringLiteral("shopping_cart"), 0xe8cc},    {QStringLiteral("home"), 0xe88a},
        {QStringLiteral("medical_services"), 0xf109}, {QStringLiteral("card_giftcard"), 0xe8f6},
        {QStringLiteral("savings"), 0xe2eb},          {QStringLiteral("content_cut"), 0xe14e},
        {QStringLiteral("school"), 0xe80c},           {QStringLiteral("checkroom"), 0xf19e},
        {QStringLiteral("receipt_long"), 0xef6e},     {QStringLiteral("phone_iphone"), 0xe325},
        {QStringLiteral("palette"), 0xe40a},          {QStringLiteral("security"), 0xe32a},
        {QStringLiteral("pets"), 0xe91d},             {QStringLiteral("flight"), 0xe539},
        {QStringLiteral("theater_comedy"), 0xea66},   {QStringLiteral("autorenew"), 0xe863},
        {QStringLiteral("child_care"), 0xeb41},       {QStringLiteral("more_horiz"), 0xe5d3},
        {QStringLiteral("calendar_month"), 0xebcc},   {QStringLiteral("calendar_today"), 0xe935},
        {QStringLiteral("list"), 0xe896},             {QStringLiteral("bar_chart"), 0xe26b},
        {QStringLiteral("account_balance_wallet"), 0xe850},
        {QStringLiteral("more_vert"), 0xe5d4},        {QStringLiteral("sync"), 0xe627},
        {QStringLiteral("add"), 0xe145},              {QStringLiteral("credit_card"), 0xe870},
        {QStringLiteral("folder"), 0xe2c7},           {QStringLiteral("display_settings"), 0xeb97},
        {QStringLiteral("campaign"), 0xef49},         {QStringLiteral("analytics"), 0xef3e},
        {QStringLiteral("devices"), 0xe1b1},          {QStringLiteral("currency_exchange"), 0xeb70},
        {QStringLiteral("upload_file"), 0xe9fc},      {QStringLiteral("file_upload"), 0xe2c6},
        {QStringLiteral("info"), 0xe88e},             {QStringLiteral("info_outline"), 0xe88f},
        {QStringLiteral("delete"), 0xe872},           {QStringLiteral("backspace"), 0xe14a},
        {QStringLiteral("keyboard_hide"), 0xe31a},    {QStringLiteral("system_update"), 0xe62a},
        {QStringLiteral("update"), 0xe923},           {QStringLiteral("error_outline"), 0xe001},
        {QStringLiteral("table_chart"), 0xe265},      {QStringLiteral("edit"), 0xe3c9},
        {QStringLiteral("document_scanner"), 0xe5fa}, {QStringLiteral("receipt"), 0xe8b0},
        {QStringLiteral("arrow_back"), 0xe5c4},       {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("schedule"), 0xe8b5},         {QStringLiteral("expand_more"), 0xe5cf},
        {QStringLiteral("chevron_right"), 0xe5cc},    {QStringLiteral("event_repeat"), 0xeb7b},
        {QStringLiteral("calculate"), 0xea5f},        {QStringLiteral("lightbulb"), 0xe0f0},
        {QStringLiteral("help_outline"), 0xe8fd},     {QStringLiteral("event"), 0xe878},
        {QStringLiteral("category"), 0xe574},         {QStringLiteral("check_circle"), 0xe86c},
        {QStringLiteral("radio_button_unchecked"), 0xe836},
        {QStringLiteral("save_alt"), 0xe171},         {QStringLiteral("share"), 0xe80d},
        {QStringLiteral("delete_outline"), 0xe92e},   {QStringLiteral("chevron_left"), 0xe5cb},
        {QStringLiteral("cloud_off"), 0xe2c1},
        {QStringLiteral("broken_image"), 0xe3ad},     {QStringLiteral("image"), 0xe3f4},
        {QStringLiteral("add_a_photo"), 0xe439},      {QStringLiteral("notes"), 0xe26c},
        {QStringLiteral("expand_less"), 0xe5ce},
        {QStringLiteral("wifi_off"), 0xe648},
        {QStringLiteral("cloud_upload"), 0xe2c3},     {QStringLiteral("refresh"), 0xe5d5},
        {QStringLiteral("play_arrow"), 0xe037},
        {QStringLiteral("hourglass_empty"), 0xe88b},  {QStringLiteral("photo_camera"), 0xe412},
        {QStringLiteral("photo_library"), 0xe413},    {QStringLiteral("notifications"), 0xe7f4},
        {QStringLiteral("group"), 0xe7ef},            {QStringLiteral("person"), 0xe7fd},
        {QStringLiteral("lock"), 0xe897},             {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("arrow_drop_down"), 0xe5c5},  {QStringLiteral("book"), 0xe865},
        {QStringLiteral("account_circle"), 0xe853},   {QStringLiteral("group_add"), 0xe7f0},
        {QStringLiteral("search_off"), 0xea76},
        {QStringLiteral("warning_amber"), 0xf083},
        {QStringLiteral("notifications_active"), 0xe7f7}, {QStringLiteral("notifications_off"), 0xe7f6},
        {QStringLiteral("warning"), 0xe002},
        {QStringLiteral("celebration"), 0xea65},      {QStringLiteral("auto_awesome"), 0xe65f},
        {QStringLiteral("open_in_new"), 0xe89e},
        {QStringLiteral("trending_up"), 0xe8e5},      {QStringLiteral("trending_down"), 0xe8e3},
        {QStringLiteral("trending_flat"), 0xe8e4},    {QStringLiteral("star"), 0xe838},
        {QStringLiteral("donut_large"), 0xe917},
    };
    return table;
}

// Returns a reference so that load() can write the family through it.
QString& loadedFamily() {
    static QString family;
    return family;
}

// Searches all subfolders, as distributions place the file differently, and stops at the first
// match. An empty string means that there is none.
QString findFontFile() {
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("MaterialIcons-Regular.ttf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

}  // namespace

bool IconFont::load() {
    // Only success is remembered. After a failure the next call searches the folder and logs
    // again, so a font installed in the meantime is picked up without a restart.
    if (!loadedFamily().isEmpty()) return true;
    const QString file = findFontFile();
    if (file.isEmpty()) {
        log::warning(QStringLiteral("Theme"), QStringLiteral("Material icon font not found under /usr/share/fonts"));
        return false;
    }
    const int id = QFontDatabase::addApplicationFont(file);
    // A failed registration gives id -1, for which this list is empty; the check below covers both
    // that and a file without a usable family.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        log::warning(QStringLiteral("Theme"), QStringLiteral("Material icon font could not be loaded: ") + file);
        return false;
    }
    // The family comes from the font file, not from its file name, so QFont can match it exactly.
    loadedFamily() = families.first();
    return true;
}

bool IconFont::isLoaded() { return !loadedFamily().isEmpty(); }

// Before a successful load this is the font's usual name, so a QFont built from it can still match
// a copy that the system itself provides.
QString IconFont::family() { return loadedFamily().isEmpty() ? QStringLiteral("Material Icons") : loadedFamily(); }

QFont IconFont::font(int pixelSize) {
    // Must come before family(), which would otherwise return the default name on first use. The
    // result is ignored: a font is returned even when loading fails.
    load();
    QFont font(family());
    font.setPixelSize(pixelSize);
    // Keeps Qt from taking a missing glyph from another font, which would put an unrelated symbol
    // in the icon's place.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

bool IconFont::hasCodePoint(const QString& name) { return codePoints().contains(name); }

char32_t IconFont::codePoint(const QString& name) { return codePoints().value(name, 0); }

// For example, "home" gives the single character 0xE88A, while a name outside the table, such as
// "anchor", comes back unchanged as six letters.
QString IconFont::glyph(const QString& name) {
    const char32_t point = codePoint(name);
    if (point == 0) return name;  // the font's ligature draws the name as its glyph
    // The length 1 is required: point is a single value without a terminating zero, so the default
    // length would read past it.
    return QString::fromUcs4(&point, 1);
}

// Draws at twice the size for sharp results on dense screens: a pixelSize of 24 makes a 48 by 48
// pixmap with ratio 2. The colour is baked into the pixels, so after a theme change the icon has
// to be made again.
QIcon IconFont::icon(const QString& name, const QColor& colour, int pixelSize) {
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    // A new pixmap holds undefined pixels, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font(pixelSize));
    painter.setPen(colour);
    // The painter works in logical units because of the ratio, so this rectangle covers the whole
    // pixmap.
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph(name));
    // Ends painting before QIcon takes its copy of the pixmap, which must not happen while a
    // painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace quillet
