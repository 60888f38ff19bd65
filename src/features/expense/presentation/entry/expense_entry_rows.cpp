/*
 * Supplies the parts an entry form is built from: label-and-value rows, checkbox rows, small
 * widget builders and shared key and focus handling. A tap on a field row only runs its callback;
 * the highlight changes through setActive. EntryFieldRow positions its children by hand in
 * place(), which runs on a resize or a new base height, while restyle() sets colours on activation
 * and palette changes. The two event helpers act on the caller's EntryStepController and return
 * true when they have used up the event.
 */
#include "features/expense/presentation/entry/expense_entry_rows.h"

#include "core/text/memo_newline.h"
#include "features/expense/presentation/entry_amount_keypad.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/entry_field_metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quillet {

namespace {

const QColor kExpenseEntryRowsTeal(0x00, 0xB4, 0xB4);

// Judges the theme by the window colour's lightness on a scale of 0 to 255: #2A2A2A gives 42 and
// counts as dark, white gives 255 and counts as light.
bool isDark(const QWidget* widget) { return widget->palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

EntryFieldRow::EntryFieldRow(const QString& label, QWidget* content, bool expandable, QWidget* parent)
    : QFrame(parent), _label(new QLabel(label, this)), _content(content), _expandable(expandable) {
    _label->setTextFormat(Qt::PlainText);
    // The row takes ownership of the content, which must not be null. No layout is installed, so
    // both children keep whatever geometry place() gives them.
    _content->setParent(this);
    setMinimumHeight(int(entryFieldMinHeight(1.0, _baseMinHeight)));
    restyle();
}

void EntryFieldRow::setBaseMinimumHeight(double base) {
    _baseMinHeight = base;
    place();
}

void EntryFieldRow::setActive(bool active) {
    // Repeated calls with the same value are cheap, because setting a style sheet makes Qt restyle
    // the widget again.
    if (_active == active) return;
    _active = active;
    restyle();
}

void EntryFieldRow::setLabel(const QString& label) { _label->setText(label); }

// Derives all colours from the active flag and the current palette. The bottom line is one pixel
// in both states, so activating a row changes its look without moving the content.
void EntryFieldRow::restyle() {
    const bool dark = isDark(this);
    const QString line = _active ? QStringLiteral("rgba(0,180,180,77)") : (dark ? QStringLiteral("#2A2A2A") : QStringLiteral("#F8FAFC"));
    const QString background = _active ? QStringLiteral("rgba(0,180,180,13)") : QStringLiteral("transparent");
    setStyleSheet(QStringLiteral("EntryFieldRow { background: %1; border: none; border-bottom: 1px solid %2; }").arg(background, line));
    QFont font = _label->font();
    font.setPixelSize(15);
    font.setBold(_active);
    _label->setFont(font);
    const QString colour = _active ? kExpenseEntryRowsTeal.name() : (dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#64748B"));
    _label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
}

// Sets the child geometry and the minimum height from the row's width and the children's size
// hints. It does not read the row's own height, so the resize that setMinimumHeight may trigger
// computes the same values again and settles.
void EntryFieldRow::place() {
    const int vertical = _expandable ? 8 : 6;
    // Leaves 20 pixels free on each side: a row 360 wide has 320 for label and content. The floor
    // of 0 covers a row narrower than its margins.
    const int innerWidth = std::max(0, width() - 40);
    const double labelWidth = entryFieldLabelWidth(1.0, innerWidth);
    _stacked = entryFieldStacksLabel(1.0, innerWidth);
    const int minHeight = int(entryFieldMinHeight(1.0, _baseMinHeight));
    // Label above content, with a gap of 4. For a label 18 high, content 24 high and a vertical
    // margin of 6, the content starts at 28 and the row needs 6 + 18 + 4 + 24 + 6 = 58.
    if (_stacked) {
        const int labelHeight = _label->sizeHint().height();
        _label->setGeometry(20, vertical, innerWidth, labelHeight);
        const int contentHeight = std::max(_content->sizeHint().height(), 24);
        _content->setGeometry(20, vertical + labelHeight + 4, innerWidth, contentHeight);
        setMinimumHeight(std::max(minHeight, vertical * 2 + labelHeight + 4 + contentHeight));
        return;
    }
    const int contentWidth = std::max(0, innerWidth - int(labelWidth));
    // heightForWidth returns -1 for widgets whose height does not depend on their width, and the
    // size hint then wins. Wrapping content gets the height it needs at this width.
    const int contentHeight = std::max(_content->heightForWidth(contentWidth), _content->sizeHint().height());
    // Content 40 high with a margin of 6 needs 52, which beats a minimum of 48, and is placed at y
    // = 6. Content 24 high keeps the 48 and is centred at y = 12.
    const int height = std::max(minHeight, contentHeight + vertical * 2);
    setMinimumHeight(height);
    _label->setGeometry(20, 0, int(labelWidth), height);
    _label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    _content->setGeometry(20 + int(labelWidth), (height - contentHeight) / 2, contentWidth, contentHeight);
}

void EntryFieldRow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    place();
}

// Runs the tap callback for the left button only; a row without a callback ignores taps. Clicks
// that a child widget accepts do not get here.
void EntryFieldRow::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && _onTap) _onTap();
}

void EntryFieldRow::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The colours are fixed in style sheets, so they have to be built again when the theme changes
    // the palette.
    if (event->type() == QEvent::PaletteChange) restyle();
}

EntryCheckRow::EntryCheckRow(const QString& label, std::function<void(bool)> onChange, QWidget* parent)
    : QFrame(parent), _label(new QLabel(label, this)), _box(new QCheckBox(this)), _subtitle(new QLabel(this)),
      _onChange(std::move(onChange)) {
    setMinimumHeight(int(entryFieldMinHeight(1.0)));
    const bool dark = isDark(this);
    const QString muted = dark ? QStringLiteral("#A0A0A0") : QStringLiteral("#5A7C79");
    setStyleSheet(QStringLiteral("EntryCheckRow { border: none; border-bottom: 1px solid %1; }")
                      .arg(dark ? QStringLiteral("#2A2A2A") : QStringLiteral("#F8FAFC")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 6, 20, 6);
    _label->setTextFormat(Qt::PlainText);
    QFont font = _label->font();
    font.setPixelSize(15);
    _label->setFont(font);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#64748B")));
    _label->setMinimumWidth(80);
    layout->addWidget(_label);
    _box->setFixedSize(24, 24);
    _box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 22px; height: 22px; border-radius: 4px; border: 1.5px solid %1; }"
                                       "QCheckBox::indicator:checked { background: %2; border-color: %2; }")
                            .arg(muted, kExpenseEntryRowsTeal.name()));
    layout->addWidget(_box);
    _subtitle->setTextFormat(Qt::PlainText);
    QFont small = _subtitle->font();
    small.setPixelSize(12);
    _subtitle->setFont(small);
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    layout->addSpacing(8);
    layout->addWidget(_subtitle, 1);
    // `clicked` fires for user clicks but not for setChecked, so setValue can update the box
    // without calling back into the owner. The value passed is the state after the click.
    connect(_box, &QCheckBox::clicked, this, [this](bool checked) {
        if (_onChange) _onChange(checked);
    });
}

// Shows the owner's value without reporting it back. The subtitle is visible only while the box is
// checked, though its text is stored either way.
void EntryCheckRow::setValue(bool checked, const QString& subtitle) {
    _box->setChecked(checked);
    _subtitle->setText(subtitle);
    _subtitle->setVisible(checked);
}

bool EntryCheckRow::value() const { return _box->isChecked(); }

void EntryCheckRow::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A tap beside the box asks for the opposite value but does not change the box; it is the
    // owner who applies it through setValue. On an unchecked row this passes true, and the box
    // stays empty until then. A click on the box toggles it first and reports through the
    // connection above.
    if (event->button() == Qt::LeftButton && _onChange) _onChange(!_box->isChecked());
}

// Returns false for keys it does not use, so the caller can pass them on. The amount step comes
// first: a key that maps to the keypad is used there, and anything else can still be checked for
// Escape.
bool handleEntryPanelKey(EntryStepController& steps, QKeyEvent* event, const std::function<void(const QString&)>& pressAmountKey) {
    const int step = steps.activeStep();
    if (step == EntryStepController::kAmount) {
        if (const std::optional<QString> key = keypadKeyForKeyPress(event->key(), event->text(), true)) {
            pressAmountKey(*key);
            event->accept();
            return true;
        }
    }
    // Escape closes an open panel only. In other steps it stays unused and can have its usual
    // effect for the screen.
    if (event->key() == Qt::Key_Escape && EntryStepController::isPanelStep(step)) {
        steps.setStep(EntryStepController::kNone);
        event->accept();
        return true;
    }
    return false;
}

// Meant to be called from an event filter on the two text fields. Focus events are observed but
// return false, because the field still has to receive them to show its caret and accept typing. A
// null `line` or `memo` matches no watched object.
bool handleEntryTextFieldEvent(EntryStepController& steps, QObject* watched, QEvent* event, const QWidget* line,
                               const QPlainTextEdit* memo, const std::function<void()>& refresh,
                               const std::function<void()>& removeFocus) {
    const bool textField = watched == line || watched == memo;
    if (textField && event->type() == QEvent::FocusIn) {
        steps.enterTextInput();
        refresh();
    } else if (textField && event->type() == QEvent::FocusOut) {
        refresh();
    } else if (watched == memo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keyboard's done action.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            removeFocus();
            steps.setStep(EntryStepController::kNone);
            return true;
        }
    }
    return false;
}

// Moves keyboard focus from a field to the screen itself, so later key presses go to the screen.
// The explicit clear applies only to a widget inside this screen; the focus widget is null when
// the application has no focus.
void takeEntryFocus(QWidget* screen) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && screen->isAncestorOf(focused)) focused->clearFocus();
    screen->setFocus(Qt::OtherFocusReason);
}

QLabel* entryRowLabel(const QString& text, int pixelSize, QWidget* parent, bool bold) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup in the string, so a name such as "<b>x</b>" is shown
    // as typed.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton* entryChipButton(const QString& objectName, const QString& icon, QWidget* parent) {
    auto* chip = new QPushButton(parent);
    chip->setObjectName(objectName);
    chip->setFlat(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setIcon(IconFont::icon(icon, QColor(0x5A, 0x7C, 0x79), 18));
    chip->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 8px 0; font-size: 15px; text-align: left; }"));
    return chip;
}

// The returned box has no parent, so the caller has to place it in a row or layout that takes
// ownership; the field and the button belong to the box.
EntryMemoBox buildEntryMemoBox(const QString& fieldName, const QString& newlineName) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* field = new QPlainTextEdit(box);
    field->setObjectName(fieldName);
    field->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next widget instead of putting a tab character in the memo.
    field->setTabChangesFocus(true);
    field->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent;"));
    field->setPlaceholderText(tr3(QStringLiteral("선택 사항"), QStringLiteral("任意"), QStringLiteral("Optional")));
    row->addWidget(field, 1);
    auto* newline = new QPushButton(box);
    newline->setObjectName(newlineName);
    newline->setFlat(true);
    // Without this a click on the button could take focus from the memo, and
    // handleEntryTextFieldEvent would see the field lose it. The button starts hidden and is shown
    // by the caller when needed.
    newline->setFocusPolicy(Qt::NoFocus);
    newline->setIcon(IconFont::icon(QStringLiteral("keyboard_return"), QColor(0x94, 0xA3, 0xB8), 18));
    newline->setToolTip(tr3(QStringLiteral("줄바꿈"), QStringLiteral("改行"), QStringLiteral("New line")));
    newline->hide();
    row->addWidget(newline, 0, Qt::AlignTop);
    return {box, field, newline};
}

// The new text goes through `setText`, which must put it in the memo before returning, because the
// caret position set afterwards is an offset into that new text. With no selection, start and end
// are the same offset.
QString breakMemoLineAtCaret(QPlainTextEdit* memo, const std::function<void(const QString&)>& setText) {
    const QTextCursor cursor = memo->textCursor();
    const TextFieldValue next = insertNewlineAtSelection({memo->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()});
    setText(next.text);
    // A fresh cursor is taken because replacing the text moves the old one. setPosition also moves
    // the anchor, so no selection remains.
    QTextCursor moved = memo->textCursor();
    moved.setPosition(next.selectionStart);
    memo->setTextCursor(moved);
    return next.text;
}

}  // namespace quillet
