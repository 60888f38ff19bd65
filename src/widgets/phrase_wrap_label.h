#pragma once

#include <QLabel>
#include <QStringList>

namespace quillet {

// A wrapping label that breaks Korean between words and Japanese between
// phrases (never inside one unless a phrase is wider than the label), so a
// title never leaves a lone character on its last line. Plain text only.
class PhraseWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit PhraseWrapLabel(const QString& text = {}, QWidget* parent = nullptr);

    // Hides QLabel::setText; `sourceText` is the text as written (`text`
    // holds invisible word joiners).
    void setText(const QString& text);
    const QString& sourceText() const { return _source; }

    // The lines `text` is shown in when `width` pixels are free.
    static QStringList wrappedLines(const QString& text, const QFont& font, int width);

private:
    QString _source;
};

}  // namespace quillet
