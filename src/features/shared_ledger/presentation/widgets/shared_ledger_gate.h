#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <optional>

namespace quillet {

class Navigator;
class ProviderContainer;
class SharedLedgerGroupSelector;

// Shows its content only when the user's shared-ledger access is ready, and
// otherwise explains what is missing with the step that fixes it: a progress
// ring on the first load and while a change of what the access watches (the
// account) is evaluated; the account and setup views with their routes; a
// load-failed view headed by the screen's title whose Retry evaluates the
// access again (the view shown stays until the new value). The content is
// built again on rebuild() and when the groups or the selected one change.
class SharedLedgerGate : public QStackedWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const SharedLedgerAccessReady& ready, QWidget* parent)>;
    enum class View { none, progress, ready, accountRequired, setupRequired, loadFailed };

    SharedLedgerGate(ProviderContainer& container, QString title, Builder readyBuilder, QWidget* parent = nullptr);
    // With `showGroupSelector`, the group selector stands above the content.
    SharedLedgerGate(ProviderContainer& container, QString title, Builder readyBuilder, bool showGroupSelector, QWidget* parent);

    QWidget* content() const { return _content; }
    View view() const { return _view; }
    SharedLedgerGroupSelector* groupSelector() const { return _selector; }
    // Where the views' buttons navigate; by default the navigator the gate is shown in.
    void setNavigator(Navigator* navigator) { _navigator = navigator; }
    Navigator* navigator() const;
    void rebuild();

private:
    void render();
    void showView(View view, QWidget* page);
    void dropContent();
    QWidget* readyPage(const SharedLedgerAccessReady& ready);
    QWidget* onboardingPage(View view);
    void push(const QString& location);

    ProviderContainer& _container;
    QString _title;
    Builder _builder;
    bool _showGroupSelector = false;
    Navigator* _navigator = nullptr;
    View _view = View::none;
    QWidget* _page = nullptr;
    QWidget* _content = nullptr;
    SharedLedgerGroupSelector* _selector = nullptr;
    std::optional<SharedLedgerAccessReady> _shown;  // what _content was built for
};

}  // namespace quillet
