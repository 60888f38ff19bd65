#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace quillet {

// The frame of an entry dialog: a modal box with a column of content and a
// row of buttons. A button closes the dialog first and then runs its action.
class ExpenseEntryDialogFrame : public QDialog {
    Q_OBJECT
public:
    ExpenseEntryDialogFrame(QWidget* parent, const QString& objectName);

    QVBoxLayout* content() const { return _content; }
    // Escape and the close button: closing without an action (the default),
    // ignored, or running `onBack` after closing.
    void setEscapeCloses(bool closes) { _escapeCloses = closes; }
    void setBackAction(std::function<void()> onBack) { _onBack = std::move(onBack); }

    void addIcon(const QString& name, const QColor& colour, int size = 48);
    void addTitle(const QString& text, const QString& icon = {}, const QColor& iconColour = {});
    void addText(const QString& text, bool centred = true, bool muted = false);
    // A framed box of label and value rows.
    QFrame* addInfoBox();
    static void addInfoRow(QFrame* box, const QString& label, const QString& value, const QColor& valueColour = {},
                           bool emphasised = false);
    static void addInfoDivider(QFrame* box);
    // A tinted box of icon-and-text lines.
    QFrame* addNoteBox(const QColor& tint);
    static void addNoteLine(QFrame* box, const QString& icon, const QString& text, const QColor& colour);

    enum class Style { plain, filled, danger, dangerOutlined, success };
    QPushButton* addButton(const QString& objectName, const QString& text, Style style, std::function<void()> action,
                                 bool fullWidth = false);
    // A full-width choice with a small note under it.
    QPushButton* addChoice(const QString& objectName, const QString& icon, const QString& text, const QString& note,
                                 Style style, std::function<void()> action);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finishWith(std::function<void()> action);

    QVBoxLayout* _content;
    QHBoxLayout* _buttons;
    bool _escapeCloses = true;
    bool _finishing = false;
    std::function<void()> _onBack;
};

}  // namespace quillet
