#pragma once

#include <QObject>

#include <optional>

class QWidget;

namespace quillet {

// Carries a list's data version (the loaded month's stamp) down to the
// views inside it: a month list places one on its row container, and the
// image strips of its rows reload when the number changes. Setting the same
// number again tells nobody.
class ExpenseListDataVersion : public QObject {
    Q_OBJECT
public:
    // The carrier of `holder`, made on first use.
    static ExpenseListDataVersion* install(QWidget* holder, int dataVersion);
    // The nearest carrier at or above the view; none without one.
    static ExpenseListDataVersion* of(const QWidget* view);
    static std::optional<int> maybeOf(const QWidget* view);

    int dataVersion() const { return _dataVersion; }
    void setDataVersion(int dataVersion);

Q_SIGNALS:
    void dataVersionChanged(int dataVersion);

private:
    explicit ExpenseListDataVersion(QObject* parent, int dataVersion) : QObject(parent), _dataVersion(dataVersion) {}
    int _dataVersion;
};

}  // namespace quillet
