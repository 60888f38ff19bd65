/*
 * Checks how an expense entry's own picture or text, together with its linked sources, turns into
 * a preview card, an information card, thumbnails and the page that opens on a tap. The fixture
 * writes real image files and fixes the language to English, since the expected titles are literal
 * texts. Most tests put the same inputs first through the plain rule functions and then through
 * the widgets built on them. The last test needs no fixture and follows linked sources through
 * their JSON text into the screen's inputs.
 */
#include "features/expense/presentation/entry/entry_source_cards.h"
#include "features/expense/presentation/entry/entry_sources_section.h"
#include "features/expense/presentation/entry/entry_sources_viewer.h"
#include "features/expense/presentation/entry_receipt_sources.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace entry_sources;

// An empty optional means the source lacks that part, so a photo has no text and a notification no
// image path. The capture and add times stay unset; a test that needs them sets them itself.
LinkedSource linked(PaymentSourceType type, std::optional<QString> image, std::optional<QString> text, std::optional<QString> app = {}) {
    LinkedSource source;
    source.sourceType = type;
    source.imagePath = std::move(image);
    source.ocrText = std::move(text);
    source.appName = std::move(app);
    return source;
}

// Photos on disk, as the viewer and the thumbnails read them.
class EntrySourcesTest : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT because a function that returns a value can't use ASSERT. A
    // failed save is therefore reported, but the path is still returned and the test goes on.
    QString photo(const QString& name) {
        const QString path = dir.file(name);
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Runs several rounds because handling one event can queue another. It doesn't wait for time
    // to pass, so work that needs real time, such as loading an image, is awaited with
    // QTest::qWait instead.
    static void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    TempDir dir;
    // Lives as long as the fixture, so every literal title in these tests can be English. A test
    // that wants another language nests a second object in a block of its own.
    ScopedLanguage english{AppLanguage::English};
};

// Starts with one source and then copies the same inputs with two more, so the change from the
// kind's name to a count comes from the linked sources alone.
TEST_F(EntrySourcesTest, ThePreviewNamesTheOwnKindOrTheMergedCount) {
    ExpenseEntryScreenInputs single;
    single.imagePath = photo(QStringLiteral("a.png"));
    EXPECT_TRUE(showsReceiptPreview(single));
    EXPECT_FALSE(showsSourceInfoCard(single));
    EXPECT_EQ(previewTitle(single), QStringLiteral("Attachment"));  // no kind given
    EXPECT_TRUE(previewMergedTag(single).isEmpty());
    EXPECT_EQ(previewSubtitle(single), QStringLiteral("Tap to view original"));
    single.sourceType = PaymentSourceType::camera;
    EXPECT_EQ(previewTitle(single), QStringLiteral("Camera photo"));

    ExpenseEntryScreenInputs merged = single;
    // One linked source is a photo and the other has text only. Both count as attachments next to
    // the entry's own a.png, so the total is 1 + 2 = 3.
    merged.linkedSources = QList<LinkedSource>{linked(PaymentSourceType::gallery, photo(QStringLiteral("b.png")), {}),
                                               linked(PaymentSourceType::autoNotification, {}, QStringLiteral("Paid 5,000"))};
    EXPECT_EQ(collect(merged).size(), 3);
    EXPECT_EQ(previewTitle(merged), QStringLiteral("Attachments (3)"));
    EXPECT_EQ(previewMergedTag(merged), QStringLiteral("Merged"));
    EXPECT_EQ(previewSubtitle(merged), QStringLiteral("Tap to view all originals"));

    EntryReceiptPreviewCard card(merged);
    // The badge counts the sources beyond the first: three sources give "+2", while the title
    // gives the full count of 3.
    auto* badge = card.findChild<QLabel*>(QStringLiteral("entry_source_more_badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("+2"));
    {
        // The title functions look up the language when called, so the unchanged inputs now give
        // Korean text. The block ends the override before the test does.
        ScopedLanguage korean(AppLanguage::Korean);
        EXPECT_EQ(previewTitle(merged), QStringLiteral("첨부 원본 (3)"));
        EXPECT_EQ(previewMergedTag(merged), QStringLiteral("병합됨"));
    }
}

TEST_F(EntrySourcesTest, AThumbnailWhoseFileIsGoneOrBrokenShowsTheKindsIcon) {
    const QString good = photo(QStringLiteral("good.png"));
    const QString broken = dir.file(QStringLiteral("broken.jpg"));
    {
        // The block destroys the QFile, which flushes and closes it, before the thumbnail reads
        // the path. Without it the bytes could still be in the buffer, and the test would see an
        // empty file rather than an undecodable one.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    // The three thumbnails differ only in their path, so any difference in what they show comes
    // from the file. They are built together and share the wait below.
    EntrySourceThumbnail shown(EntrySource{PaymentSourceType::camera, good, {}, {}});
    EntrySourceThumbnail gone(EntrySource{PaymentSourceType::camera, dir.file(QStringLiteral("deleted.png")), {}, {}});
    EntrySourceThumbnail undecodable(EntrySource{PaymentSourceType::camera, broken, {}, {}});
    EXPECT_FALSE(gone.isLoading());  // known at once, without waiting
    // Gives up after 200 waits of 5 ms, about one second, so a load that never ends fails the
    // checks below instead of hanging the run. The loop stops as soon as both files have been
    // dealt with.
    for (int i = 0; i < 200 && (shown.isLoading() || undecodable.isLoading()); ++i) {
        QTest::qWait(5);
    }
    EXPECT_TRUE(shown.showsImage());
    EXPECT_FALSE(gone.showsImage());
    EXPECT_FALSE(undecodable.showsImage());
}

// The rows run from the strongest hint about the origin to the weakest. None of them sets an image
// path, as an entry with its own image gets the preview card instead.
TEST_F(EntrySourcesTest, TheSourceCardTitlesAndWhetherItOpens) {
    struct Case {
        const char* name;
        bool shared;
        bool notified;
        std::optional<PaymentSourceType> type;
        std::optional<QString> text;
        const char* title;
        // Also decides the expected subtitle: a card that opens invites a tap, the other only says
        // that the information was analyzed.
        bool opens;
    };
    // The first row sets both flags, which shows that a shared image outranks a notification in
    // the title. The second has no text and so nothing to open. The third reaches the notification
    // title through the kind alone, and the fourth falls through to the general text title.
    const Case cases[] = {
        {"shared image", true, true, {}, QStringLiteral("text"), "From shared image", true},
        {"notification without text", false, true, {}, {}, "Auto-captured from notification", false},
        {"auto-capture kind", false, false, PaymentSourceType::autoNotification, QStringLiteral("Paid"), "Auto-captured from notification", true},
        {"text only", false, false, PaymentSourceType::gallery, QStringLiteral("Paid"), "Original text", true},
    };
    for (const Case& c : cases) {
        ExpenseEntryScreenInputs inputs;
        inputs.fromSharedImage = c.shared;
        inputs.fromNotification = c.notified;
        inputs.sourceType = c.type;
        inputs.ocrText = c.text;
        // Stops the whole test at the first row without a card, since the title checks would mean
        // nothing there. The row's name in the message tells which one it was.
        ASSERT_TRUE(showsSourceInfoCard(inputs)) << c.name;
        const InfoCard card = infoCard(inputs);
        EXPECT_EQ(card.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(card.opensViewer, c.opens) << c.name;
        EXPECT_EQ(card.subtitle, c.opens ? QStringLiteral("Tap to view original") : QStringLiteral("AI analyzed payment information")) << c.name;
    }
    // With no flag, kind or text there is nothing to tell about the source, so no card is shown.
    EXPECT_FALSE(showsSourceInfoCard(ExpenseEntryScreenInputs{}));
}

TEST_F(EntrySourcesTest, PhotosOnlyOpenThePagerAndATextSourceOpensTheViewer) {
    const QString a = photo(QStringLiteral("a.png"));
    const QString b = photo(QStringLiteral("b.png"));
    // The second photo also carries text, yet it still counts as a photo. Only a source without an
    // image forces the other viewer.
    const QList<EntrySource> photos{{PaymentSourceType::camera, a, {}, {}}, {PaymentSourceType::gallery, b, QStringLiteral("read"), {}}};
    const Opening pager = openingFor(photos);
    EXPECT_FALSE(pager.sourcesViewer);
    // The pager gets its paths in the order of the sources, so page 0 is a and page 1 is b.
    EXPECT_EQ(pager.pagerPaths, (QStringList{a, b}));

    QList<EntrySource> mixed = photos;
    mixed.append({PaymentSourceType::autoNotification, {}, QStringLiteral("Card 12,000"), QStringLiteral("Bank")});
    EXPECT_TRUE(openingFor(mixed).sourcesViewer);
    // Each of the three sources lands in one group: the two with an image under photos, the
    // text-only one under notifications. The text "read" of photo b does not add a second
    // notification.
    const ViewerGroups groups = viewerGroups(mixed);
    EXPECT_EQ(groups.photos.size(), 2);
    EXPECT_EQ(groups.notifications.size(), 1);

    // Through the section: the pager for photos only, the viewer with tabs for the mix.
    ProviderContainer container;
    // Declared after the container and therefore destroyed before it. The sections created below
    // are children of this window, so they are deleted while the container they were given still
    // exists.
    QWidget window;
    window.resize(800, 600);
    ExpenseEntryScreenInputs inputs;
    inputs.imagePath = a;
    inputs.linkedSources = QList<LinkedSource>{linked(PaymentSourceType::camera, b, {})};
    auto* section = new EntrySourcesSection(container, inputs, &window);
    window.show();
    // The entry's own photo and the linked one make two pages, the same choice openingFor() made
    // above.
    section->openSources();
    ASSERT_NE(section->imagePager(), nullptr);
    EXPECT_EQ(section->imagePager()->pageCount(), 2);
    section->imagePager()->close();

    // Adds a text-only source to the same inputs, which is enough to switch a new section from the
    // pager to the viewer. The arrow is valid because linkedSources was given a value above.
    inputs.linkedSources->append(linked(PaymentSourceType::autoNotification, {}, QStringLiteral("Card 12,000")));
    auto* mixedSection = new EntrySourcesSection(container, inputs, &window);
    mixedSection->openSources();
    ASSERT_NE(mixedSection->sourcesViewer(), nullptr);
    QTabBar* tabs = mixedSection->sourcesViewer()->tabBar();
    ASSERT_NE(tabs, nullptr);
    // A tab shows a count only from two items on: two photos give "Photos (2)", while the single
    // notification leaves its label bare.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Photos (2)"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Notifications"));
    mixedSection->sourcesViewer()->closeViewer();
    // Lets the events queued by closing run while the window and the container are still alive.
    settle();
}

TEST_F(EntrySourcesTest, TheViewerShowsItsGroupsAsThePartsList) {
    // Text read from a photo that is gone, of another kind than a notification: nothing to show.
    EntrySourcesViewer empty({{PaymentSourceType::gallery, {}, QStringLiteral("read text"), {}}});
    // A null tab bar means that the viewer has no groups to switch between; the label checked next
    // takes their place.
    EXPECT_EQ(empty.tabBar(), nullptr);
    auto* none = empty.findChild<QLabel*>(QStringLiteral("entry_sources_no_notifications"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("No notification info"));

    const EntrySource first{PaymentSourceType::autoNotification, {}, QStringLiteral("Card 12,000"), QStringLiteral("Bank")};
    const EntrySource second{PaymentSourceType::autoNotification, {}, QStringLiteral("Card 3,000"), {}};
    EntrySourcesViewer one({first});
    // Number tags tell several notifications apart, so a single one has none. With two, as below,
    // both are tagged, counting from 1.
    EXPECT_TRUE(one.findChildren<QLabel*>(QStringLiteral("entry_sources_notification_tag")).isEmpty());
    EXPECT_EQ(one.findChild<QLabel*>(QStringLiteral("entry_sources_notification_title"))->text(), QStringLiteral("Bank"));
    EntrySourcesViewer two({first, second});
    // The indexes used below rely on the labels being found in the order of the sources.
    const QList<QLabel*> tags = two.findChildren<QLabel*>(QStringLiteral("entry_sources_notification_tag"));
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->text(), QStringLiteral("#1"));
    EXPECT_EQ(tags[1]->text(), QStringLiteral("#2"));
    EXPECT_EQ(notificationsTabLabel(2), QStringLiteral("Notifications (2)"));
    // Without an application name the title is the kind's.
    EXPECT_EQ(two.findChildren<QLabel*>(QStringLiteral("entry_sources_notification_title"))[1]->text(), QStringLiteral("Auto capture"));

    // Several photos page with a counter and zoom between half and four times.
    EntrySourcesViewer photos({{PaymentSourceType::camera, photo(QStringLiteral("p1.png")), {}, {}},
                               {PaymentSourceType::camera, photo(QStringLiteral("p2.png")), {}, {}}});
    auto* counter = photos.findChild<QLabel*>(QStringLiteral("entry_sources_page_counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("1 / 2"));
    // The index counts from 0 but the counter from 1, so showing photo 1 reads "2 / 2".
    photos.showPhoto(1);
    EXPECT_EQ(counter->text(), QStringLiteral("2 / 2"));
    photos.show();
    // Images load after the viewer is shown, so this waits up to about a second for the second
    // page before zooming it.
    for (int i = 0; i < 200 && !photos.photoPage(1)->hasImage(); ++i) QTest::qWait(5);
    ASSERT_TRUE(photos.photoPage(1)->hasImage());
    // Both steps are far larger than the allowed range, so the result must be exactly the limit,
    // whatever zoom the page started from.
    photos.photoPage(1)->zoomBy(-20);
    EXPECT_DOUBLE_EQ(photos.photoPage(1)->zoom(), EntrySourcesViewer::kMinZoom);
    photos.photoPage(1)->zoomBy(40);
    EXPECT_DOUBLE_EQ(photos.photoPage(1)->zoom(), EntrySourcesViewer::kMaxZoom);
}

TEST(LinkedSourcesFromRouteText, TheBatchPagesJsonListIsRead) {
    LinkedSource source = linked(PaymentSourceType::autoNotification, {}, QStringLiteral("Card 9,000"), QStringLiteral("Bank"));
    // The two times lie 5,000 ms apart, so the two fields don't hold the same value in the
    // comparison below.
    source.capturedAt = QDateTime::fromMSecsSinceEpoch(1773000000000);
    source.addedAt = QDateTime::fromMSecsSinceEpoch(1773000005000);
    const QString text = LinkedSource::listToJson({source});
    // Route arguments are plain text, so the whole list travels as one JSON string under a single
    // key.
    const ExpenseEntryScreenInputs inputs = ExpenseEntryScreenInputs::fromRouteArguments({{QStringLiteral("linkedSources"), text}});
    ASSERT_TRUE(inputs.linkedSources.has_value());
    ASSERT_EQ(inputs.linkedSources->size(), 1);
    EXPECT_EQ(inputs.linkedSources->first(), source);

    // Text that is not a list is left out; unknown kinds are skipped.
    EXPECT_FALSE(ExpenseEntryScreenInputs::fromRouteArguments({{QStringLiteral("linkedSources"), QStringLiteral("{broken")}}).linkedSources);
    // Of the three elements, the first has an unknown kind and the second is a number rather than
    // an object. Both are dropped without failing the list, which leaves only the camera source.
    const auto skipped = LinkedSource::listFromJson(QStringLiteral(R"([{"sourceType":"fax"},3,{"sourceType":"camera","imagePath":"a.jpg"}])"));
    ASSERT_TRUE(skipped.has_value());
    ASSERT_EQ(skipped->size(), 1);
    EXPECT_EQ(skipped->first().imagePath, QStringLiteral("a.jpg"));
}

}  // namespace
}  // namespace quillet::test
