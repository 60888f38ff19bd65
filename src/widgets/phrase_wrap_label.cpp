#include "widgets/phrase_wrap_label.h"

#include <QTextLayout>

namespace quillet {

namespace {

constexpr QChar kWordJoiner(0x2060);

bool isHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309F; }
bool isKatakana(QChar c) { return (c.unicode() >= 0x30A0 && c.unicode() <= 0x30FF) || (c.unicode() >= 0xFF66 && c.unicode() <= 0xFF9F); }
bool isHangul(QChar c) { return (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) || (c.unicode() >= 0x1100 && c.unicode() <= 0x11FF); }
bool isIdeograph(QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }
bool isCjk(QChar c) { return isHiragana(c) || isKatakana(c) || isHangul(c) || isIdeograph(c) || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F); }

// Punctuation after which a Japanese line may end.
bool endsPhrase(QChar c) { return QStringView(u"、。，．！？」』）】〉》・…").contains(c) || c == u'!' || c == u'?'; }
// Small kana, the prolonged sound mark and closing marks never begin a line.
bool neverBeginsLine(QChar c) {
    return QStringView(u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶーゝゞヽヾ、。，．！？」』）】〉》・…").contains(c) || c == u'!' || c == u'?' ||
           c == u')' || c == u'.' || c == u',';
}

// Whether a line may break between two neighbours that are not spaces.
// Korean breaks only at spaces; Japanese after punctuation and where
// hiragana (particles, verb endings) gives way to another script.
bool mayBreakBetween(QChar before, QChar after) {
    if (neverBeginsLine(after)) return false;
    if (endsPhrase(before)) return true;
    return isHiragana(before) && !isHiragana(after);
}

// The text with word joiners wherever a line must not break, so that the
// standard line breaking only finds the places allowed above.
QString joined(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0) {
            const QChar before = text.at(i - 1);
            const QChar after = text.at(i);
            if (!before.isSpace() && !after.isSpace() && (isCjk(before) || isCjk(after)) && !mayBreakBetween(before, after)) {
                out += kWordJoiner;
            }
        }
        out += text.at(i);
    }
    return out;
}

struct LineSpan {
    int start = 0;
    int length = 0;
};

QList<LineSpan> layoutLines(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<LineSpan> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

QString shownPart(const QString& joinedText, const LineSpan& span) {
    QString part = joinedText.mid(span.start, span.length);
    part.remove(kWordJoiner);
    while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
    return part;
}

QStringList wrappedParagraph(const QString& paragraph, const QFont& font, int width) {
    const QString text = joined(paragraph);
    QStringList lines;
    for (const LineSpan& span : layoutLines(text, font, width)) lines << shownPart(text, span);
    return lines;
}

}  // namespace

PhraseWrapLabel::PhraseWrapLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

// The label wraps the text itself, so its size hints stay the label's own;
// the word joiners leave it only the breaks between words and phrases.
void PhraseWrapLabel::setText(const QString& text) {
    _source = text;
    QLabel::setText(joined(text));
}

QStringList PhraseWrapLabel::wrappedLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        lines += width > 0 ? wrappedParagraph(paragraph, font, width) : QStringList{paragraph};
    }
    return lines;
}

}  // namespace quillet
