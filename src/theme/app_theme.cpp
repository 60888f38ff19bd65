/*
 * Turns a brightness into the look of the whole application: a palette for what widgets paint
 * themselves, one style sheet for shapes and states, and the text font. isDark settles a mode to a
 * bool, which is what apply and styleSheet take. apply installs everything and can run again for
 * another brightness. The desktop's own palette is kept in a function static that has to be filled
 * before the first setPalette replaces it.
 */
#include "theme/app_theme.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace quillet {

namespace {

// The system's own palette, captured before the first theme replaces it, so
// that "follow the system" can still ask for it.
const QPalette& systemPalette() {
    // Filled on the first call and never refreshed, so that call must come before app.setPalette;
    // later calls return the same copy whichever theme is installed.
    static const QPalette palette = QApplication::palette();
    return palette;
}

// Drops the alpha, so the translucent colours below go through cssColour instead.
QString hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

}  // namespace

bool AppTheme::isDark(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return false;
        case ThemeMode::dark: return true;
        case ThemeMode::system: break;
    }
    // lightness() runs from 0 to 255, and 128 splits it in half: a window of #202020 gives 32 and
    // counts as dark, #F0F0F0 gives 240 and counts as light.
    return systemPalette().color(QPalette::Window).lightness() < 128;
}

QStringList AppTheme::fontFamilies() {
    // "Pretendard" is not packaged for this system; Noto Sans CJK carries
    // Korean and Japanese, with the language's own glyph forms first.
    QStringList families{QStringLiteral("Pretendard")};
    // Both CJK families are listed either way, since a character missing from one family is looked
    // up in the next; the order decides which regional form a shared Han character takes.
    if (currentLanguage() == AppLanguage::Japanese) {
        families << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans CJK KR");
    } else {
        families << QStringLiteral("Noto Sans CJK KR") << QStringLiteral("Noto Sans CJK JP");
    }
    families << QStringLiteral("Noto Sans") << QStringLiteral("Noto Color Emoji");
    return families;
}

QString AppTheme::styleSheet(bool dark) {
    const AppColors& c = dark ? AppColors::dark() : AppColors::light();
    const QString primary = hex(AppColors::primary);
    QColor idleBorder = c.border;
    idleBorder.setAlpha(128);
    QColor chipSelected = AppColors::primary;
    // 0x4D is about 30 % opacity and 0x33 is 20 %, so the menu highlight tints the surface and
    // leaves its text readable.
    chipSelected.setAlpha(dark ? 0x4D : 0x33);
    QColor scrollThumb = c.textSecondary;
    scrollThumb.setAlpha(dark ? 0x66 : 0x55);
    QColor scrollThumbHover = c.textSecondary;
    scrollThumbHover.setAlpha(0xAA);
    // The markers are filled by position, so %1 to %13 must stay in step with the argument list:
    // the tenth argument, the divider colour, is %10. The transparent 2px border of QPushButton
    // holds the room its focus border needs, so gaining focus does not move the text.
    return QStringLiteral(R"(
QWidget#desktopScaffold, QWidget#desktopPageHost { background: %1; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {
  background: %2; color: %3; border: 1px solid %4; border-radius: 12px; padding: 6px 10px;
  selection-background-color: %5;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus { border: 2px solid %5; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/assets/icon/arrow_drop_down.svg); width: 18px; height: 18px; }
QPushButton { border-radius: 16px; padding: 8px 24px; background: %5; color: white; border: 2px solid transparent; }
QPushButton:focus { border: 2px solid %6; }
QPushButton:disabled { background: %7; color: %8; }
QPushButton[outlined="true"] { background: transparent; color: %5; border: 1px solid %5; }
QPushButton[outlined="true"]:focus { border: 2px solid %5; }
QPushButton[flat="true"] { background: transparent; color: %5; border: none; padding: 4px 8px; }
QPushButton[flat="true"]:focus { text-decoration: underline; }
QToolButton:focus { border: 2px solid %5; border-radius: 8px; }
QToolTip { background: %9; color: white; border: none; padding: 4px 8px; }
QLabel { color: %3; }
QFrame[divider="true"] { background: %10; border: none; }
QScrollArea { background: transparent; border: none; }
QMenu { background: %2; color: %3; border: 1px solid %4; padding: 6px; }
QMenu::item { padding: 8px 24px 8px 14px; border-radius: 8px; background: transparent; }
QMenu::item:selected { background: %11; color: %3; }
QMenu::item:disabled { color: %8; }
QMenu::separator { height: 1px; background: %10; margin: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %12; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: %12; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %13; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)")
        .arg(hex(c.background), hex(c.surface), hex(c.textPrimary), cssColour(idleBorder), primary,
             hex(dark ? QColor(0x5EEAD4) : AppColors::primaryDark), hex(c.surfaceMuted), hex(c.textHint),
             dark ? QStringLiteral("#424242") : QStringLiteral("#111817"), hex(c.divider), cssColour(chipSelected),
             cssColour(scrollThumb), cssColour(scrollThumbHover));
}

void AppTheme::apply(QApplication& app, bool dark) {
    // Called only to capture the desktop's colours before setPalette below; otherwise a later
    // isDark(ThemeMode::system) would measure this theme's own window colour.
    systemPalette();
    IconFont::load();
    // The static runs the lambda on the first call alone, so switching themes does not create and
    // install the style again.
    static const bool fusion = [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return true;
    }();
    Q_UNUSED(fusion)
    const AppColors& c = dark ? AppColors::dark() : AppColors::light();
    QPalette palette;
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::WindowText, c.textPrimary);
    palette.setColor(QPalette::Base, c.surface);
    palette.setColor(QPalette::AlternateBase, c.surfaceMuted);
    palette.setColor(QPalette::Text, c.textPrimary);
    palette.setColor(QPalette::PlaceholderText, c.textHint);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.textPrimary);
    palette.setColor(QPalette::Highlight, AppColors::primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The same two tooltip colours are marker %9 in styleSheet; change them together.
    palette.setColor(QPalette::ToolTipBase, dark ? QColor(0x424242) : QColor(0x111817));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Link, AppColors::primary);
    palette.setColor(QPalette::Mid, c.border);
    app.setPalette(palette);

    QFont font = app.font();
    // The families are read afresh here, so each apply follows the language in force at that
    // moment.
    font.setFamilies(fontFamilies());
    font.setPixelSize(14);
    app.setFont(font);
    app.setStyleSheet(styleSheet(dark));
}

}  // namespace quillet
