#include "widgets/measured_wrap_label.h"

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

}  // namespace
}  // namespace quillet
