/*
 * Compares pixels to show that a label coloured through setTint looks just like a QLabel coloured
 * by its own style sheet. For each text both labels sit on one page, are dressed by the same
 * function and are grabbed as images once per tint.
 */
#include "widgets/tinted_text_label.h"

#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Under a style sheet that colours every QLabel, as the application's does,
// a tinted label paints as a QLabel coloured by a style sheet of its own,
// after a change of tint as well.
TEST(TintedTextLabelTest, PaintsAsALabelColouredByItsOwnStyleSheet) {
    struct Case {
        const char* what;
        QString text;
        std::function<void(QLabel&)> dress;
    };
    const Case cases[] = {
        {"a figure", QStringLiteral("+14,596,318원"), [](QLabel& label) { dressPlainLabel(label, QStringLiteral("v"), 16, QFont::Bold); }},
        {"an icon glyph", IconFont::glyph(QStringLiteral("trending_up")), [](QLabel& label) { label.setFont(IconFont::font(20)); }},
        {"centred with a margin", QStringLiteral("-10,994,564円"),
         [](QLabel& label) {
             label.setAlignment(Qt::AlignCenter);
             label.setMargin(3);
         }},
        {"wrapped", QStringLiteral("지난달보다 12.5% 더 썼어요 and then some more words"),
         [](QLabel& label) {
             dressPlainLabel(label, QStringLiteral("w"), 12, QFont::Medium);
             label.setWordWrap(true);
         }},
        {"right to left", QStringLiteral("שלום 12"), [](QLabel& label) { label.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
    };
    // Both tints are applied to the same pair of labels, so the second round tests a change and
    // not only a first setting.
    const QColor tints[] = {QColor::fromRgba(0xFFEF4444), QColor::fromRgba(0xFF10B981)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget page;
        page.setStyleSheet(QStringLiteral("QLabel { color: #333333; } QWidget { background: #FAFAFA; }"));
        QLabel styled(c.text, &page);
        TintedTextLabel tinted(c.text, &page);
        // Font, alignment, margin and size have to match exactly, or the images would differ for
        // reasons other than colour.
        for (QLabel* label : {&styled, static_cast<QLabel*>(&tinted)}) {
            c.dress(*label);
            // At 150 pixels the longest text has to break over several lines.
            label->resize(150, 60);
        }
        // Names no colour, so the page's #333333 would show if the tint did not win over it.
        tinted.setStyleSheet(QStringLiteral("background: transparent;"));
        for (const QColor& tint : tints) {
            styled.setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(tint.name()));
            tinted.setTint(tint);
            EXPECT_EQ(tinted.tint(), tint);
            EXPECT_EQ(tinted.grab().toImage(), styled.grab().toImage()) << tint.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace quillet
