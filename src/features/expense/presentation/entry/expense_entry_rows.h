#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QEvent;
class QKeyEvent;
class QLabel;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace quillet {

class EntryStepController;

// One row of the entry form's card: a label on the left (above the content
// when the row is narrow) and its content. The active row is tinted teal.
class EntryFieldRow : public QFrame {
    Q_OBJECT
public:
    EntryFieldRow(const QString& label, QWidget* content, bool expandable = false, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return _active; }
    void setLabel(const QString& label);
    // The least height at a text scale of 1 (52 unless set).
    void setBaseMinimumHeight(double base);
    QWidget* content() const { return _content; }
    // A click anywhere on the row (its content's own clicks included).
    void setTapAction(std::function<void()> action) { _onTap = std::move(action); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();
    void restyle();

    QLabel* _label;
    QWidget* _content;
    bool _expandable;
    double _baseMinHeight = 52;
    bool _active = false;
    bool _stacked = false;
    std::function<void()> _onTap;
};

// A check row: the label, a 24 × 24 box and, only while checked, the
// subtitle. A click anywhere flips it.
class EntryCheckRow : public QFrame {
    Q_OBJECT
public:
    EntryCheckRow(const QString& label, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    void setValue(bool checked, const QString& subtitle);
    bool value() const;
    QCheckBox* box() const { return _box; }
    QLabel* subtitle() const { return _subtitle; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* _label;
    QCheckBox* _box;
    QLabel* _subtitle;
    std::function<void(bool)> _onChange;
};

// A physical key while the amount keypad or another panel is up: the
// keypad's keys go to `pressAmountKey`, Escape closes the panel. True when
// the key was taken.
bool handleEntryPanelKey(EntryStepController& steps, QKeyEvent* event, const std::function<void(const QString&)>& pressAmountKey);

// The focus of the form's one-line text field and its memo: gaining it
// switches to the keyboard, either change calls `refresh`; Enter in the memo
// (Shift+Enter breaks the line) leaves it and closes the input. True when the
// event was used up.
bool handleEntryTextFieldEvent(EntryStepController& steps, QObject* watched, QEvent* event, const QWidget* line,
                               const QPlainTextEdit* memo, const std::function<void()>& refresh,
                               const std::function<void()>& removeFocus);

// Takes the focus from whatever field of `screen` holds it; the screen keeps
// it, so the panels' keys reach the screen.
void takeEntryFocus(QWidget* screen);

// A one-line label of plain text for the entry forms' rows and panels.
QLabel* entryRowLabel(const QString& text, int pixelSize, QWidget* parent, bool bold = false);

// A flat chip of the date-and-time row: an icon and its text, no frame.
QPushButton* entryChipButton(const QString& objectName, const QString& icon, QWidget* parent);

// The memo of an entry form: a frameless text field and, beside it, the
// new-line button (hidden; the screen shows it while the memo has the focus).
struct EntryMemoBox {
    QWidget* box;
    QPlainTextEdit* field;
    QPushButton* newline;
};
EntryMemoBox buildEntryMemoBox(const QString& fieldName, const QString& newlineName);

// The memo's new-line button: replaces the selection (or adds at the end)
// with a line break through `setText` and puts the caret after it. Gives
// the new text.
QString breakMemoLineAtCaret(QPlainTextEdit* memo, const std::function<void(const QString&)>& setText);

}  // namespace quillet
