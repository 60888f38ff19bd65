#pragma once

#include "features/announcement/presentation/announcement_list_intent.h"
#include "features/announcement/presentation/announcement_list_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

namespace quillet {

class ProviderContainer;

// The notice board's logic: loads the board's posts (up to 50) when it is
// made and on every refresh, fills the board cache, and takes the new dot off
// a post the user opened.
class AnnouncementListViewModel : public QObject {
    Q_OBJECT
public:
    // Starts loading at once.
    explicit AnnouncementListViewModel(ProviderContainer& container, QObject* parent = nullptr);

    const AnnouncementListUiState& state() const { return _state; }
    void send(const AnnouncementListIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    void load();
    void markRead(const AppContentPost& post);
    void setState(AnnouncementListUiState state);

    ProviderContainer& _container;
    AnnouncementListUiState _state = AnnouncementListLoading{};
    int _loadGeneration = 0;  // a reload drops the answer of the one it overtook
};

// One per opening of the board: released when the board closes.
extern const AutoDisposeProvider<AnnouncementListViewModel> announcementListViewModelProvider;

}  // namespace quillet
