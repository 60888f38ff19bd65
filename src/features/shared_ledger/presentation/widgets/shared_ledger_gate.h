#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QStackedWidget>

#include <functional>
#include <optional>

namespace quillet {

class ProviderContainer;

// Shows its content only when the user's shared-ledger access is ready: a
// progress ring while it loads, a short onboarding text while an account or
// a first ledger is needed, and an error view headed by the title, with a
// retry, when it failed. The content is built again on rebuild() and when
// the ready state changes.
class SharedLedgerGate : public QStackedWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const SharedLedgerAccessReady& ready, QWidget* parent)>;

    SharedLedgerGate(ProviderContainer& container, QString title, Builder builder, QWidget* parent = nullptr);

    QWidget* content() const { return _content; }
    void rebuild();

private:
    void render();
    void dropContent();
    QWidget* errorView();
    QWidget* messageView(const QString& text);

    ProviderContainer& _container;
    QString _title;
    Builder _builder;
    QWidget* _content = nullptr;
    std::optional<SharedLedgerAccessReady> _shown;  // what _content was built for
};

}  // namespace quillet
