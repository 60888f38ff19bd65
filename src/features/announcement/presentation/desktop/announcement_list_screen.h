#pragma once

#include "features/announcement/presentation/announcement_list_ui_state.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace quillet {

class AnnouncementListItem;
class AnnouncementListViewModel;
class Navigator;

// "/announcements": the notice board. Loads each time it opens; the header's
// refresh button and F5 load again (a desktop has no pull gesture). A row
// opens the post's detail.
class AnnouncementListScreen : public QWidget {
    Q_OBJECT

public:
    // Without a navigator it uses the one it is shown in.
    explicit AnnouncementListScreen(ProviderContainer& container, Navigator* navigator = nullptr, QWidget* parent = nullptr);
    ~AnnouncementListScreen() override;

    AnnouncementListViewModel* viewModel() const { return _viewModel.get(); }
    const std::vector<AnnouncementListItem*>& rows() const { return _rows; }
    void refresh();
    void openRow(AnnouncementListItem* row);

    static QString titleText();
    // The error view's text for a state's message.
    static QString errorText(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render(const AnnouncementListUiState& state);
    QWidget* buildEmptyState();
    QWidget* buildErrorState();

    ProviderContainer& _container;
    Navigator* _navigator;
    Subscription _viewModelWatch;
    std::shared_ptr<AnnouncementListViewModel> _viewModel;
    QStackedLayout* _stack = nullptr;
    QWidget* _loadingPage = nullptr;
    QWidget* _emptyPage = nullptr;
    QWidget* _errorPage = nullptr;
    QWidget* _listPage = nullptr;
    QLabel* _errorMessage = nullptr;
    QVBoxLayout* _rowsColumn = nullptr;
    std::vector<AnnouncementListItem*> _rows;
};

}  // namespace quillet
