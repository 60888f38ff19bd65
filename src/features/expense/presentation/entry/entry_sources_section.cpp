/*
 * Chooses which source card tops the entry form and opens the matching full-screen view when it is
 * clicked. The constructor builds at most one card, from inputs that the section keeps a copy of.
 * A click collects the sources from that copy, then opens either an image pager or the sources
 * viewer.
 */
#include "features/expense/presentation/entry/entry_sources_section.h"

#include "features/expense/presentation/entry/entry_source_cards.h"
#include "features/expense/presentation/entry/entry_sources_viewer.h"
#include "features/expense/presentation/entry_receipt_sources.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"

#include <QVBoxLayout>

namespace quillet {

EntrySourcesSection::EntrySourcesSection(ProviderContainer& container, const ExpenseEntryScreenInputs& inputs, QWidget* parent)
    : QWidget(parent), _container(container), _inputs(inputs) {
    setObjectName(QStringLiteral("entry_sources_section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The receipt preview comes first, so inputs that qualify for both cards get only this one.
    if (entry_sources::showsReceiptPreview(inputs)) {
        auto* preview = new EntryReceiptPreviewCard(inputs, this);
        connect(preview, &EntryReceiptPreviewCard::clicked, this, &EntrySourcesSection::openSources);
        layout->addWidget(preview);
        _empty = false;
    } else if (entry_sources::showsSourceInfoCard(inputs)) {
        auto* info = new EntrySourceInfoCard(inputs, this);
        // Goes straight to the sources viewer, while a click on the preview first has to choose
        // between viewer and pager.
        connect(info, &EntrySourceInfoCard::clicked, this, &EntrySourcesSection::showSourcesFullScreen);
        layout->addWidget(info);
        _empty = false;
    }
    setVisible(!_empty);
}

void EntrySourcesSection::openSources() {
    const QList<EntrySource> sources = entry_sources::collect(_inputs);
    const entry_sources::Opening opening = entry_sources::openingFor(sources);
    if (opening.sourcesViewer) {
        showSourcesFullScreen();
        return;
    }
    QList<ExpenseImageViewerItem> pages;
    for (const QString& path : opening.pagerPaths) {
        ExpenseImageViewerItem page;
        // The path is captured by value because the loader can run after this loop has ended.
        page.loadPath = [path]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(path); };
        page.kind = QStringLiteral("source");
        pages.append(std::move(page));
    }
    // Held through a guarded pointer, so imagePager returns null once the screen has been
    // destroyed.
    _pager = ExpenseImageViewerScreen::open(
        this, new ExpenseImageViewerScreen(_container, std::move(pages), 0, std::nullopt, QStringLiteral("entry_source")));
}

// Collects the sources again instead of taking them as an argument, so it can serve both as a
// click handler and as the fallback from openSources.
void EntrySourcesSection::showSourcesFullScreen() { _viewer = EntrySourcesViewer::open(this, entry_sources::collect(_inputs)); }

}  // namespace quillet
