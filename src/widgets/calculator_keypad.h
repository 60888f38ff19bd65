#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace quillet {

// One key of the keypad; its identity is "calc_key_" and its token.
class CalculatorKeyButton : public QAbstractButton {
    Q_OBJECT

public:
    CalculatorKeyButton(const QString& label, const QString& token, bool isAccent, bool isOperatorRow,
                        QWidget* parent = nullptr);
    const QString& token() const { return _token; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _token;
    bool _isAccent;
    bool _isOperatorRow;
};

// The amount field's on-screen calculator: five rows of four keys. It only
// reports which key was pressed; the entry screens interpret the tokens.
class CalculatorKeypad : public QWidget {
    Q_OBJECT
public:
    explicit CalculatorKeypad(QWidget* parent = nullptr);

Q_SIGNALS:
    void keyPressed(const QString& token);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
