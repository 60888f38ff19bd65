#pragma once

#include "features/expense/presentation/entry/entry_sources_viewer.h"
#include "features/expense/presentation/expense_entry_screen_inputs.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"

#include <QPointer>
#include <QWidget>

namespace quillet {

class ProviderContainer;

// The top of the entry form for a draft read by the AI: the receipt preview
// when the entry has an image, else the card of its notification or shared
// image. Its clicks open the image pager or the sources viewer. Empty (and
// hidden) when neither card applies.
class EntrySourcesSection : public QWidget {
    Q_OBJECT
public:
    EntrySourcesSection(ProviderContainer& container, const ExpenseEntryScreenInputs& inputs, QWidget* parent = nullptr);

    bool isEmpty() const { return _empty; }
    // What a click on the preview does.
    void openSources();
    // What a click on the source card does.
    void showSourcesFullScreen();

    ExpenseImageViewerScreen* imagePager() const { return _pager; }
    EntrySourcesViewer* sourcesViewer() const { return _viewer; }

private:
    ProviderContainer& _container;
    const ExpenseEntryScreenInputs _inputs;
    bool _empty = true;
    QPointer<ExpenseImageViewerScreen> _pager;
    QPointer<EntrySourcesViewer> _viewer;
};

}  // namespace quillet
