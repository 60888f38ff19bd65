/*
 * Stands in for real navigation by appending each requested location to one list and opening
 * nothing. Requests that wait for a result finish at once with an empty one, and the pop
 * operations leave the list untouched.
 */
#pragma once

#include "core/router/navigator.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quillet::test {

// A navigator that only notes the locations pushed on it.
class RecordingNavigator : public Navigator {
public:
    // `go` and the push variants share this list, so an entry does not tell which was called.
    QStringList pushed;

    void go(const QString& location, const QVariant&) override { pushed << location; }
    void push(const QString& location, const QVariant&) override { pushed << location; }
    QCoro::Task<QVariant> pushForResult(const QString& location, const QVariant&) override {
        pushed << location;
        co_return QVariant();
    }
    QCoro::Task<QVariant> pushScreenForResult(QWidget*, const QString& location, PageKind) override {
        pushed << location;
        co_return QVariant();
    }
    bool maybePop(const QVariant&) override { return false; }
    void pop(const QVariant&) override {}
    void popToRoot() override {}
    bool canPop() const override { return false; }
    void setPopGuard(QWidget*, std::function<bool()>) override {}
    QWidget* topScreen() const override { return nullptr; }
    // With nothing pushed the index is -1, for which `value` returns an empty string.
    QString currentLocation() const override { return pushed.value(pushed.size() - 1); }
    QWidget* widget() override { return nullptr; }
};

}  // namespace quillet::test
