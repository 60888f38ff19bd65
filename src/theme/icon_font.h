#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace quillet {

// The Material icon font of the system's font folder, loaded once at run
// time. Icons are addressed by their glyph names ("restaurant",
// "more_horiz"); a name without a known code point is drawn through the
// font's ligature of the same name.
class IconFont {
public:
    // Loads the font; false when it is not installed (glyphs then draw as
    // empty boxes, and the log says why).
    static bool load();
    static bool isLoaded();
    static QString family();

    static QFont font(int pixelSize);
    // The text that draws the glyph in font().
    static QString glyph(const QString& name);
    static bool hasCodePoint(const QString& name);
    static char32_t codePoint(const QString& name);  // 0 when unknown
    static QIcon icon(const QString& name, const QColor& colour, int pixelSize = 24);
};

}  // namespace quillet
