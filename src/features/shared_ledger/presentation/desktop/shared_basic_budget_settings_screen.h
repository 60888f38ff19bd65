#pragma once

#include <QWidget>

#include <optional>

namespace quillet {

class BasicBudgetSettingsScreen;
class ProviderContainer;
class SharedLedgerPinnedPage;

// "/settings/shared-ledger/budget/basic": the main budget of the route's
// group, read-only for members who may not manage the group's content.
// Until the access is ready with that group listed (and without a group id
// at all) it shows the header over the pinned gate, whose views say why.
class SharedBasicBudgetSettingsScreen : public QWidget {
    Q_OBJECT
public:
    SharedBasicBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent = nullptr);

    BasicBudgetSettingsScreen* settings() const { return _settings; }
    SharedLedgerPinnedPage* fallback() const { return _fallback; }

private:
    void render();
    void showPage(QWidget* page);

    ProviderContainer& _container;
    QString _groupId;  // trimmed
    QWidget* _page = nullptr;
    BasicBudgetSettingsScreen* _settings = nullptr;
    SharedLedgerPinnedPage* _fallback = nullptr;
};

}  // namespace quillet
