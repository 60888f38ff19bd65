/*
 * Checks where titles are broken into lines, measuring with the same font that the wrapping is
 * given. The static wrappedLines() is tested directly on text, font and width, so no label has to
 * be shown; the last case builds a label and compares its source text with the text it displays.
 */
#include "widgets/phrase_wrap_label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace quillet {
namespace {

QFont titleFont() {
    QFont font;
    font.setPixelSize(20);
    font.setWeight(QFont::Bold);
    return font;
}

// Width of the text on a single line, with no wrapping applied.
int widthOf(const QString& text) { return QFontMetrics(titleFont()).horizontalAdvance(text); }

// Titles at widths where plain wrapping leaves a character or two alone on
// the last line, or breaks inside a word.
TEST(PhraseWrapLabelTest, LinesBreakOnlyBetweenWordsOrPhrases) {
    struct Case {
        const char* name;
        QString text;
        QStringList words;  // every line is made of whole ones of these
    };
    const Case cases[] = {
        {"japanese title", QStringLiteral("まずはモバイルアプリから始めてください"),
         {QStringLiteral("まずは"), QStringLiteral("モバイルアプリから"), QStringLiteral("始めてください")}},
        {"japanese sentence with a comma", QStringLiteral("ブラウザを開けませんでした。下のアドレスをコピーしてください。"),
         {QStringLiteral("ブラウザを"), QStringLiteral("開けませんでした。"), QStringLiteral("下の"), QStringLiteral("アドレスを"),
          QStringLiteral("コピーしてください。")}},
        {"korean title", QStringLiteral("먼저 모바일 앱에서 시작해주세요"),
         {QStringLiteral("먼저"), QStringLiteral("모바일"), QStringLiteral("앱에서"), QStringLiteral("시작해주세요")}},
        {"english title", QStringLiteral("Start with the mobile app first"),
         {QStringLiteral("Start"), QStringLiteral("with"), QStringLiteral("the"), QStringLiteral("mobile"), QStringLiteral("app"),
          QStringLiteral("first")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Just too narrow for the text on one line.
        const int width = widthOf(c.text) - widthOf(c.text.right(1)) - 1;
        const QStringList lines = PhraseWrapLabel::wrappedLines(c.text, titleFont(), width);
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        QString rest = lines.join(QString());
        // A space at a break may be dropped from the lines, so both sides are compared without
        // spaces.
        rest.remove(u' ');
        QString whole = c.text;
        EXPECT_EQ(rest, whole.remove(u' ')) << "nothing lost or added";
        for (const QString& line : lines) {
            QString left = line;
            // Strips whole words off the front of the line in one pass, which works because the
            // words are listed in text order; those belonging to another line are skipped. A break
            // inside "mobile" would leave "mo" at the end of one line, and left would not become
            // empty.
            for (const QString& word : c.words) {
                if (left.startsWith(word)) left = left.mid(word.size()).trimmed();
            }
            EXPECT_TRUE(left.isEmpty()) << "a break inside a word or phrase: " << lines.join(u'|').toStdString();
            EXPECT_LE(widthOf(line), width);
        }
        EXPECT_GT(lines.back().size(), 2) << "a lone character on the last line: " << lines.join(u'|').toStdString();
    }
}

TEST(PhraseWrapLabelTest, KeepsWrittenBreaksAndOneLineTextAndWrapsAPhraseWiderThanTheLabel) {
    // At 2000 wide nothing needs wrapping, so the line feed alone makes the two lines, and it is
    // in neither of them.
    const QStringList written = PhraseWrapLabel::wrappedLines(QStringLiteral("PC에서 사용하려면\n모바일과 같은 계정으로"), titleFont(), 2000);
    EXPECT_EQ(written, (QStringList{QStringLiteral("PC에서 사용하려면"), QStringLiteral("모바일과 같은 계정으로")}));

    const QString phrase = QStringLiteral("モバイルアプリケーション");
    // Half the phrase's width forces a break inside it; the join shows that no hyphen or other
    // character is put in there.
    const QStringList narrow = PhraseWrapLabel::wrappedLines(phrase, titleFont(), widthOf(phrase) / 2);
    EXPECT_GE(narrow.size(), 2);
    EXPECT_EQ(narrow.join(QString()), phrase);
}

TEST(PhraseWrapLabelTest, TheLabelKeepsTheTextAsWritten) {
    PhraseWrapLabel label(QStringLiteral("まずはモバイルアプリから始めてください"));
    EXPECT_EQ(label.sourceText(), QStringLiteral("まずはモバイルアプリから始めてください"));
    // The displayed text may carry U+2060, the invisible word joiner that forbids a line break at
    // its place, so it is taken out of a copy before comparing. The English text below must come
    // back with none added.
    QString shown = label.text();
    EXPECT_EQ(shown.remove(QChar(0x2060)), label.sourceText());
    label.setText(QStringLiteral("Plain English"));
    EXPECT_EQ(label.text(), QStringLiteral("Plain English"));
}

}  // namespace
}  // namespace quillet
