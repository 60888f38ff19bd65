#include "widgets/thousands_separator_field_binding.h"

#include <QInputMethodEvent>
#include <QLineEdit>

namespace quillet {

QString withAsciiDigits(const QString& text) {
    QString ascii = text;
    for (QChar& c : ascii) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return ascii;
}

ThousandsSeparatorFieldBinding* ThousandsSeparatorFieldBinding::install(QLineEdit* field) {
    return new ThousandsSeparatorFieldBinding(field);
}

ThousandsSeparatorFieldBinding::ThousandsSeparatorFieldBinding(QLineEdit* field) : QObject(field), _field(field) {
    setObjectName(QStringLiteral("thousands_separator_field_binding"));
    field->installEventFilter(this);
    // textEdited, not textChanged: text the program sets is left alone.
    connect(field, &QLineEdit::textEdited, this, &ThousandsSeparatorFieldBinding::onTextEdited);
}

void ThousandsSeparatorFieldBinding::onTextEdited(const QString&) {
    if (_composing) {
        // Replacing the text now would cancel the composition under way.
        _pending = true;
        return;
    }
    reformat();
}

void ThousandsSeparatorFieldBinding::reformat() {
    _pending = false;
    if (!_field) return;
    const ThousandsSeparatorInputFormatter::Edit edit = _formatter.format(withAsciiDigits(_field->text()));
    // An edit that is already in its formatted form keeps the caret where
    // the user put it.
    if (edit.text == _field->text()) return;
    _field->setText(edit.text);
    _field->setCursorPosition(edit.caret);
}

bool ThousandsSeparatorFieldBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::InputMethod) {
        // Seen before the field applies it: a commit that ends the
        // composition is formatted by the textEdited it causes.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        const bool wasComposing = _composing;
        _composing = !input->preeditString().isEmpty();
        if (wasComposing && !_composing && _pending && input->commitString().isEmpty()) {
            // Composition given up without a commit: format what was
            // committed along the way, once the field has handled the event.
            QMetaObject::invokeMethod(this, &ThousandsSeparatorFieldBinding::reformat, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillet
