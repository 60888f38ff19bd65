#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillet {

// A form field of the desktop entry forms: its label in the palette's muted
// label colour above the field itself.
// The page an entry form shows while its record loads: a spinner in the middle.
QWidget* desktopEntryLoadingPage(QWidget* parent);

// The close button of an entry form's title row (the caller connects it).
QToolButton* desktopEntryCloseButton(const QString& objectName, QWidget* parent);

// The "Ledger" row of an entry form, hidden until the user has shared
// ledgers; the ledger chip goes into `slot`.
QWidget* desktopEntryLedgerRow(const QString& objectName, QVBoxLayout*& slot, QWidget* parent);

class DesktopLabeledField : public QWidget {
public:
    DesktopLabeledField(const QString& label, QWidget* child, QWidget* parent = nullptr);

    QLabel* label() const { return _label; }
    QWidget* child() const { return _child; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLabel* _label;
    QWidget* _child;
};

// A clickable box that looks like a field, outlined in the palette's divider
// colour: a glyph and the label. It opens the date, time and other pickers
// of the desktop entry forms; the label is the picked value.
class DesktopFieldButton : public QAbstractButton {
    Q_OBJECT

public:
    DesktopFieldButton(const QString& iconName, const QString& label, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    static constexpr int kHeight = 44;
    static constexpr int kCornerRadius = 12;
    static constexpr int kGlyphSize = 18;

    const QString& iconName() const { return _iconName; }
    // An empty name draws no glyph.
    void setIconName(const QString& iconName);
    // A muted label stands for "nothing chosen".
    void setMuted(bool muted);
    bool isMuted() const { return _muted; }
    void setLabel(const QString& label);
    QColor outlineColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _iconName;
    bool _muted = false;
    std::function<void()> _onTap;
};

// The light red box under a desktop entry form: an error icon and the
// message as plain text; hidden while there is no message.
class DesktopEntryErrorBox : public QFrame {
public:
    // `name` and `textName`: the object names of the box and of its text.
    DesktopEntryErrorBox(const QString& name, QWidget* parent, const QString& textName);

    void setMessage(const std::optional<QString>& message);
    QLabel* text() const { return _text; }

private:
    QLabel* _text;
};

// The date and the time field buttons of a desktop entry form, side by side
// and equally wide; each opens its picker through the given action.
class DesktopDateTimeRow : public QWidget {
public:
    DesktopDateTimeRow(std::function<void()> onDate, std::function<void()> onTime, QWidget* parent = nullptr);

    DesktopFieldButton* dateButton() const { return _date; }
    DesktopFieldButton* timeButton() const { return _time; }

private:
    DesktopFieldButton* _date;
    DesktopFieldButton* _time;
};

}  // namespace quillet
