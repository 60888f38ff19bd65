#pragma once

#include <QFrame>

class QLabel;

namespace quillet {

// One currency of the currency page: its flag, its code in bold and its
// name; the current one is outlined in the primary colour with a check.
class CurrencyTile : public QFrame {
    Q_OBJECT
public:
    CurrencyTile(const QString& code, const QString& flag, const QString& name, QWidget* parent);

    const QString& code() const { return _code; }
    void setCurrent(bool current);
    bool isCurrent() const { return _current; }

Q_SIGNALS:
    void chosen(const QString& code);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _code;
    bool _current = false;
    QLabel* _check;
};

}  // namespace quillet
