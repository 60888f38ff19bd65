#include "widgets/measured_wrap_label.h"

#include "theme/app_theme.h"
#include "widgets/plain_label.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

// The kept sizes follow every change a plain wrapping label measures anew:
// after each step the label answers as a plain QLabel in the same state.
TEST(MeasuredWrapLabelTest, AnswersAsAPlainLabelAfterEveryChange) {
    const QString shortText = QStringLiteral("Food grew the most.");
    const QString longText = QStringLiteral("Food grew the most this year, and one shopping trip in November stood out "
                                            "above every other expense of the cycle.");
    MeasuredWrapLabel measured(shortText);
    QLabel plain(shortText);
    for (QLabel* label : {static_cast<QLabel*>(&measured), &plain}) label->setWordWrap(true);
    struct Step {
        const char* name;
        std::function<void(QLabel&)> change;
    };
    const Step steps[] = {
        {"as made", [](QLabel&) {}},
        {"longer text", [&](QLabel& label) { label.setText(longText); }},
        {"larger font",
         [](QLabel& label) {
             QFont font = label.font();
             font.setPixelSize(24);
             label.setFont(font);
         }},
        {"margins", [](QLabel& label) { label.setContentsMargins(12, 4, 12, 4); }},
        {"indent", [](QLabel& label) { label.setIndent(30); }},
        {"no wrapping", [](QLabel& label) { label.setWordWrap(false); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(measured);
        step.change(plain);
        for (const int width : {120, 240, 120, 600})
            EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << width;
        EXPECT_EQ(measured.sizeHint(), plain.sizeHint());
        EXPECT_EQ(measured.minimumSizeHint(), plain.minimumSizeHint());
    }
}

// A plain text label as the narrative dresses it is measured and painted
// from its kept layout: its hints, heights and pixels are a plain QLabel's,
// in each script, in the theme's colour and in one of its own, light and
// dark, at widths that wrap it and with room above and below; and so after
// each change that a label measures anew or that QLabel paints itself.
TEST(MeasuredWrapLabelTest, MeasuresAndPaintsThePixelsOfAPlainLabel) {
    struct Case {
        const char* name;
        QString text;
        int pixelSize;
        QFont::Weight weight;
        const char* sheet;
    };
    const Case cases[] = {
        {"korean headline", QStringLiteral("예산의 절반 조금 넘게 썼어요"), 18, QFont::Bold, nullptr},
        {"korean section", QStringLiteral("올해 식비가 가장 많이 늘었어요. 남은 기간은 외식을 줄여 보세요."), 14, QFont::Normal, nullptr},
        {"japanese tip", QStringLiteral("· 買い物リストを先に作りましょう。小さな支出も記録しましょう。"), 13, QFont::Normal,
         "color: #6b7280; background: transparent;"},
        {"english", QStringLiteral("One shopping trip in November stood out above every other expense."), 14, QFont::Normal, nullptr},
        {"ampersands and a long word", QStringLiteral("Food & drink && Supercalifragilisticexpialidocious"), 13, QFont::Normal,
         "color: #aa3300;"},
        {"one word", QStringLiteral("Steady"), 14, QFont::Normal, nullptr},
        // The stacked chart's total and its caption.
        {"chart total", QStringLiteral("+300,931,400원"), 24, QFont::Bold, "color: #22c55e;"},
        {"chart total caption", QStringLiteral("연간 총 수입"), 12, QFont::Normal, "color: #5a7c79;"},
    };
    struct Step {
        const char* name;
        std::function<void(QLabel&)> change;
    };
    const Step steps[] = {
        {"as made", [](QLabel&) {}},
        {"other text", [](QLabel& label) { label.setText(label.text() + QStringLiteral(" 그리고 more")); }},
        {"larger font",
         [](QLabel& label) {
             QFont font = label.font();
             font.setPixelSize(20);
             label.setFont(font);
         }},
        {"disabled", [](QLabel& label) { label.setEnabled(false); }},
        {"centred", [](QLabel& label) { label.setAlignment(Qt::AlignHCenter); }},
        {"margins", [](QLabel& label) { label.setContentsMargins(6, 2, 6, 2); }},
    };
    for (const bool dark : {false, true}) {
        AppTheme::apply(*qApp, dark);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (dark ? " dark" : " light"));
            QWidget host;
            MeasuredWrapLabel measured(c.text, &host);
            QLabel plain(c.text, &host);
            for (QLabel* label : {static_cast<QLabel*>(&measured), &plain}) {
                dressPlainLabel(*label, QStringLiteral("narrative_text"), c.pixelSize, c.weight);
                if (c.sheet) label->setStyleSheet(QString::fromLatin1(c.sheet));
            }
            for (const Step& step : steps) {
                SCOPED_TRACE(step.name);
                step.change(measured);
                step.change(plain);
                EXPECT_EQ(measured.sizeHint(), plain.sizeHint());
                EXPECT_EQ(measured.minimumSizeHint(), plain.minimumSizeHint());
                for (const int width : {0, 1, 90, 240, 600, 240}) EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << width;
                for (const int width : {90, 240, 600}) {
                    for (const int room : {0, 9}) {
                        const QSize size(width, plain.heightForWidth(width) + room);
                        measured.resize(size);
                        plain.resize(size);
                        EXPECT_TRUE(measured.grab().toImage() == plain.grab().toImage()) << width << " + " << room;
                    }
                }
            }
        }
    }
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
