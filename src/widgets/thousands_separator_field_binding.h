#pragma once

#include "core/widgets/thousands_separator_formatter.h"

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace quillet {

// Makes a line edit group its digits as the user types ("1234" shows
// "1,234"), through ThousandsSeparatorInputFormatter. Only the user's edits
// are reformatted, never text the program sets. While an input method
// (Korean, Japanese) is composing, nothing is touched; the text is formatted
// once the composition is committed. Full-width digits that a Japanese
// input method commits count as the digits they are.
class ThousandsSeparatorFieldBinding : public QObject {
public:
    // Binds the field for its lifetime; the binding is a child of the field.
    static ThousandsSeparatorFieldBinding* install(QLineEdit* field);

    // Formats the field's current text as if the user had just typed it.
    void reformat();
    bool isComposing() const { return _composing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ThousandsSeparatorFieldBinding(QLineEdit* field);
    void onTextEdited(const QString& text);

    QPointer<QLineEdit> _field;
    ThousandsSeparatorInputFormatter _formatter;  // one number formatter for the field's life
    bool _composing = false;
    bool _pending = false;
};

// The text with full-width digits (U+FF10..U+FF19) turned into ASCII digits.
QString withAsciiDigits(const QString& text);

}  // namespace quillet
