/*
 * Works the widget settings page through its pickers, buttons, canvas and gallery, and checks what
 * ends up in the settings store. Most tests build a Page, which owns a temporary store and the
 * objects the page points to, and often fill it first with oneBoard(). An edit travels from a
 * control through the page into the store as JSON; Page::board() reads that text back, so a check
 * covers the round trip. Canvas, inspector and gallery are then expected to follow the stored
 * boards. Further tests cover the next full hour, album tints and access by keys and screen
 * readers.
 */
#include "UI/Settings/Widgets/WidgetSettings.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Support/BoardTexts.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/SegmentedControl.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsContext.h"
#include "UI/Settings/Widgets/BoardCanvas.h"
#include "UI/Settings/Widgets/WidgetGallery.h"
#include "UI/Settings/Widgets/WidgetInspector.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString Boards = QString::fromLatin1(SettingKey::widgetBoards);

// The page over a store of its own, its boards as given.
struct Page
{
    // The order of the members matters. The defaults need the path of the directory and the faces
    // need the defaults, and since members are destroyed in reverse, the page goes before
    // everything its context points to.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    FaceListModel faces{defaults};
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::utc())};
    SettingsContext context;
    std::unique_ptr<WidgetSettings> page;
    // Each access the page has asked for, in order, recorded by the callback set in the
    // constructor.
    QList<WidgetSettings::Access> asked;

    // Without a document nothing is stored for the boards, and the page starts from the standard
    // ones.
    explicit Page(const std::optional<BoardDocument> &document = std::nullopt)
    {
        registerAll(defaults);
        // Stored before the page is built, so the page opens on this document.
        if (document)
            defaults.setString(Boards, *document->json());
        context.defaults = &defaults;
        context.jobs = &jobs;
        context.faces = &faces;
        context.clock = &clock;
        page = std::make_unique<WidgetSettings>(context);
        page->requestAccess = [this](WidgetSettings::Access access) { asked.append(access); };
        page->resize(640, 1200);
    }

    // Reads the store and not the page, so it shows what was really saved. Both results are
    // dereferenced unchecked: call it only when a readable document is stored.
    BoardDocument stored() const { return *BoardDocument::read(*defaults.storedString(Boards)); }
    WidgetBoard board(Face face = Face::Board1) const { return stored().board(face); }
};

WidgetInstance widget(WidgetKind kind, GridRect rect)
{
    return WidgetInstance{QUuid::createUuid(), kind, rect, {}, {}, {}};
}

// Replaces the first board only; the others stay standard. set() is given no face, so the board
// itself must say which one it is. That is why the changed board starts as a copy from the
// document.
BoardDocument oneBoard(QList<WidgetInstance> widgets, WidgetGlass glass = WidgetGlass::Liquid)
{
    BoardDocument document = BoardDocument::standard();
    WidgetBoard board = document.board(Face::Board1);
    board.glass = glass;
    board.widgets = std::move(widgets);
    document.set(board);
    return document;
}

// Picks an entry as a user would. Qt emits activated() only for a user's choice and not for
// setCurrentIndex(), so it is emitted by hand. A failed assertion leaves just this helper, and the
// calling test goes on.
void choose(QComboBox *picker, const QString &text)
{
    ASSERT_TRUE(picker);
    const int index = picker->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

TEST(WidgetSettings, InspectorEditsWriteTheStoredBoardAndTheInspectorFollows)
{
    const WidgetInstance world = widget(WidgetKind::WorldClocks, {0, 0, 4, 2});
    const WidgetInstance clock = widget(WidgetKind::DigitalClock, {4, 0, 2, 2});
    Page p(oneBoard({world, clock}));
    // Nothing has been picked yet, so the inspector shows the first widget of the board.
    ASSERT_TRUE(p.page->inspector());
    EXPECT_EQ(p.page->inspector()->lookPicker()->currentText(), u"Cities"_qs);

    // The inspector and its pickers are fetched again for each step, because an edit can change
    // which pickers exist: the tint picker goes away with Ink and is back once the widget follows
    // the board.
    choose(p.page->inspector()->lookPicker(), u"World Map"_qs);
    EXPECT_EQ(p.board().widgets.first().look, FaceStyle::Map);
    choose(p.page->inspector()->lookPicker(), u"Cities"_qs);
    // Choosing the first entry clears the look instead of storing Cities.
    EXPECT_EQ(p.board().widgets.first().look, std::nullopt);

    choose(p.page->inspector()->glassPicker(), u"Ink"_qs);
    EXPECT_EQ(p.board().widgets.first().glass, WidgetGlass::Ink);
    EXPECT_FALSE(p.page->inspector()->tintPicker()) << "ink takes no tint";
    choose(p.page->inspector()->glassPicker(), u"As the board"_qs);
    EXPECT_EQ(p.board().widgets.first().glass, std::nullopt);
    // With no glass of its own the widget takes the board's, which is Liquid here and can be
    // tinted.
    ASSERT_TRUE(p.page->inspector()->tintPicker());
    choose(p.page->inspector()->tintPicker(), u"Fern"_qs);
    EXPECT_EQ(p.board().widgets.first().tint, WidgetTint::Fern);

    // Growing from 4 by 2 to 4 by 4 keeps the origin. The clock starts at column 4, just past the
    // widget's last column, so it is not in the way.
    choose(p.page->inspector()->sizePicker(), u"Large"_qs);
    EXPECT_EQ(p.board().widgets.first().rect, (GridRect{0, 0, 4, 4}));

    // Left from column 0 is never offered; down is.
    const QList<QToolButton *> place = p.page->inspector()->placeButtons();
    // Index 0 is the button for left and index 2 the one for down; the checks below rely on that
    // order.
    ASSERT_EQ(place.size(), 4);
    EXPECT_FALSE(place.at(0)->isEnabled());
    EXPECT_EQ(place.at(0)->accessibleName(), u"Move World Clocks left"_qs);
    ASSERT_TRUE(place.at(2)->isEnabled());
    place.at(2)->click();
    EXPECT_EQ(p.board().widgets.first().rect, (GridRect{0, 1, 4, 4}));

    // The clock picked on the canvas shows in the inspector.
    p.page->pick(clock.id);
    EXPECT_EQ(p.page->inspector()->lookPicker()->currentText(), u"As the Clock face"_qs);
    // The entry that follows the Clock face and ten looks of the widget's own.
    EXPECT_EQ(p.page->inspector()->lookPicker()->count(), 11);
    p.page->inspector()->removeButton()->click();
    EXPECT_EQ(p.board().widgets.size(), 1);
    // The pick now names a widget that is gone, so the inspector falls back to the first one as it
    // did at the start.
    EXPECT_EQ(p.page->picked(), clock.id) << "removing leaves the pick alone";
    ASSERT_TRUE(p.page->inspector()) << "the first remaining widget shows";
    EXPECT_EQ(p.page->inspector()->section()->header()->text(), u"World Clocks"_qs);
    // Carries out pending deleteLater() calls. The test never returns to an event loop that would
    // do it, and widgets replaced along the way should be gone before the page is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WidgetSettings, AWidgetAddedGoesToTheFirstFreePlaceAndIsPicked)
{
    Page p(oneBoard({widget(WidgetKind::Cpu, {0, 0, 2, 2})}));
    EXPECT_EQ(p.page->countLabel()->text(), u"1 widget"_qs);
    ASSERT_TRUE(p.page->add(WidgetKind::Calendar, WidgetSize::Medium));
    const WidgetBoard board = p.board();
    ASSERT_EQ(board.widgets.size(), 2);
    // Medium is 4 by 2. Columns 0 and 1 of the top row are taken, so the first free place starts
    // at column 2.
    EXPECT_EQ(board.widgets.last().rect, (GridRect{2, 0, 4, 2}));
    EXPECT_EQ(p.page->picked(), board.widgets.last().id);
    EXPECT_EQ(p.page->inspector()->section()->header()->text(), u"Calendar"_qs);
    // Adding a calendar asks for calendar access, once. The refused add further down must ask for
    // nothing.
    EXPECT_EQ(p.asked, QList<WidgetSettings::Access>{WidgetSettings::Access::Calendar});
    EXPECT_EQ(p.page->countLabel()->text(), u"2 widgets"_qs);
    EXPECT_EQ(p.page->canvas()->board(), board) << "the canvas shows what is stored";

    // A full board places nothing and stores nothing new.
    Page full(oneBoard({widget(WidgetKind::Cpu, {0, 0, 12, 8})}));
    const QString before = *full.defaults.storedString(Boards);
    EXPECT_FALSE(full.page->add(WidgetKind::Batteries, WidgetSize::Small));
    EXPECT_EQ(*full.defaults.storedString(Boards), before);
    EXPECT_TRUE(full.asked.isEmpty());
}

TEST(WidgetSettings, BoardsFromANewerVersionAreShownButNeverRewritten)
{
    Page p;
    const QString newer = u"{\"schema\":2,\"boards\":[]}"_qs;
    // Stored after the page was built, so this also checks that an open page notices the change.
    p.defaults.setString(Boards, newer);
    EXPECT_TRUE(p.page->isNewer());
    // The newer document is not interpreted; the standard board is shown in its place.
    EXPECT_EQ(p.page->board(), BoardDocument::standard().board(Face::Board1));
    EXPECT_EQ(p.page->footnote()->text(),
              u"These boards were saved by a newer Velmarch. Update to edit them."_qs);
    EXPECT_FALSE(p.page->canvas()->isEnabled());
    EXPECT_FALSE(p.page->boardSection()->isEnabled());
    ASSERT_TRUE(p.page->inspector());
    EXPECT_FALSE(p.page->inspector()->isEnabled());
    // Choosing a board and showing it among the faces do not write the stored boards, so these two
    // stay usable.
    EXPECT_TRUE(p.page->boardButton(Face::Board2)->isEnabled());
    EXPECT_TRUE(p.page->showSwitch()->isEnabled());

    // Disabled controls do not stop a call from code, so each way of writing is called directly:
    // adding, resetting, a general edit and a move reported by the canvas. The text must come out
    // unchanged to the last character.
    EXPECT_FALSE(p.page->add(WidgetKind::Moon, WidgetSize::Small));
    p.page->resetBoard();
    p.page->write([](WidgetBoard &board) { board.glass = WidgetGlass::Ink; });
    p.page->canvas()->onMove(p.page->board().widgets.first().id, 10, 6);
    EXPECT_EQ(*p.defaults.storedString(Boards), newer);
}

TEST(WidgetSettings, TheBoardSectionResetsAndShowsTheTintOnlyForGlassyBoards)
{
    Page p(oneBoard({widget(WidgetKind::Cpu, {0, 0, 2, 2})}, WidgetGlass::Clear));
    // The page is never shown here, so isVisible() would be false for every row. isVisibleTo()
    // tells whether the row would show along with the page.
    EXPECT_FALSE(FormSection::rowOf(p.page->tintPicker())->isVisibleTo(p.page.get()));
    choose(p.page->glassPicker(), u"Frosted"_qs);
    EXPECT_EQ(p.board().glass, WidgetGlass::Frosted);
    EXPECT_TRUE(FormSection::rowOf(p.page->tintPicker())->isVisibleTo(p.page.get()));
    choose(p.page->tintPicker(), u"Ocean"_qs);
    EXPECT_EQ(p.board().tint, WidgetTint::Ocean);

    p.page->resetBoard();
    EXPECT_EQ(p.board(), BoardDocument::standard().board(Face::Board1));
    // A reset touches only the board being shown.
    EXPECT_EQ(p.board(Face::Board2), BoardDocument::standard().board(Face::Board2));

    // The standard boards hold a countdown but no days-since or status widget.
    EXPECT_TRUE(p.page->textSection(u"Countdown"_qs));
    EXPECT_FALSE(p.page->textSection(u"Days Since"_qs));
    EXPECT_FALSE(p.page->textSection(u"Status"_qs));
    // Showing the Countdown section must not store a date by itself.
    EXPECT_EQ(p.defaults.storedDouble(QString::fromLatin1(SettingKey::countdownDate)), std::nullopt);

    // Another board shows its own first widget, and the switch is about it.
    p.page->setFace(Face::Board2);
    EXPECT_EQ(p.page->canvas()->board(), BoardDocument::standard().board(Face::Board2));
    // Turned on before the loop turns the others off, so that the list of faces is not empty at
    // any point.
    p.faces.set(Face::Board2, true);
    for (Face face : allFaces())
        p.faces.set(face, face == Face::Board2);
    EXPECT_TRUE(p.page->showSwitch()->isChecked());
    EXPECT_FALSE(p.page->showSwitch()->isEnabled()) << "the only face shown stays on";
    p.page->setFace(Face::Board3);
    EXPECT_FALSE(p.page->showSwitch()->isChecked());
    p.page->showSwitch()->click();
    EXPECT_TRUE(p.faces.list().on.contains(Face::Board3));
    // Two faces are shown now, so this one may be turned off again.
    EXPECT_TRUE(p.page->showSwitch()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WidgetSettings, ADragOnTheCanvasMovesOrSwapsOnlyWhenAllowed)
{
    const WidgetInstance a = widget(WidgetKind::Cpu, {0, 0, 2, 2});
    const WidgetInstance b = widget(WidgetKind::Memory, {4, 0, 2, 2});
    const WidgetInstance c = widget(WidgetKind::Disk, {6, 0, 2, 2});
    Page p(oneBoard({a, b, c}));
    p.page->show();
    BoardCanvas *canvas = p.page->canvas();
    // The mouse positions come from the canvas's real layout, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.page.get()));
    // The rect is wrapped in a temporary widget because frameOf() takes one. That way a place can
    // be measured even if no widget holds it.
    const auto centre = [&](const GridRect &rect) {
        return canvas->frameOf(WidgetInstance{{}, WidgetKind::Cpu, rect, {}, {}, {}})
            .center()
            .toPoint();
    };
    const auto drag = [&](const GridRect &from, const GridRect &to) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, centre(from));
        // Built by hand so that it carries the left button as held down, which makes it part of a
        // drag.
        QMouseEvent move(QEvent::MouseMove,
                         centre(to),
                         canvas->mapToGlobal(centre(to)),
                         Qt::NoButton,
                         Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        // Read before the release, because letting go ends the drag and clears this state.
        const auto shown = canvas->dragging();
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre(to));
        return shown;
    };

    // Onto one of the same size: the yellow place is the other's; they swap.
    auto shown = drag(a.rect, b.rect);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->fits);
    // The widgets trade places but keep their order in the list, so index 0 is still the one
    // dragged.
    EXPECT_EQ(p.board().widgets.at(0).rect, b.rect);
    EXPECT_EQ(p.board().widgets.at(1).rect, a.rect);
    EXPECT_EQ(p.page->picked(), a.id);
    EXPECT_FALSE(canvas->dragging());

    // A medium over two smalls is refused and nothing is stored.
    p.page->write([&](WidgetBoard &board) { board.widgets[1].rect = {0, 4, 4, 2}; });
    const QString before = *p.defaults.storedString(Boards);
    shown = drag({0, 4, 4, 2}, {4, 0, 4, 2});
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->fits);
    EXPECT_EQ(*p.defaults.storedString(Boards), before);
    // Even a refused drag picks the widget it started on.
    EXPECT_EQ(p.page->picked(), b.id);

    // A click picks without moving.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre(c.rect));
    EXPECT_EQ(p.page->picked(), c.id);
    EXPECT_EQ(*p.defaults.storedString(Boards), before);

    // Assistive technology sees one button per widget; pressing it picks.
    ASSERT_EQ(canvas->hitAreas().size(), 3);
    EXPECT_EQ(canvas->hitAreas().first()->accessibleName(), u"CPU"_qs);
    EXPECT_FALSE(canvas->hitAreas().first()->isChecked());
    canvas->hitAreas().first()->click();
    EXPECT_EQ(p.page->picked(), a.id);
    EXPECT_TRUE(canvas->hitAreas().first()->isChecked());
    EXPECT_FALSE(canvas->hitAreas().last()->isChecked());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WidgetSettings, TheGalleryAddsAtASizeAndReportsWhenTheBoardIsFull)
{
    // Leaves free just the 2 by 2 place at column 10, row 6, so Small fits and Medium does not.
    Page p(oneBoard(
        {widget(WidgetKind::Cpu, {0, 0, 12, 6}), widget(WidgetKind::Memory, {0, 6, 10, 2})}));
    p.page->show();
    p.page->openGallery();
    WidgetGallery *gallery = p.page->gallery();
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->footer(), u"Click a size to put it on Widgets."_qs);
    EXPECT_GT(gallery->livePreviews(), 0);
    // Three sizes for each kind would be the full number of previews. Staying below it shows that
    // rows out of view have none running.
    EXPECT_LT(gallery->livePreviews(), 3 * int(allWidgetKinds().size())) << "only rows in view";
    gallery->setCategory(WidgetCategory::Day);
    EXPECT_EQ(gallery->shownKinds(), widgetKinds(WidgetCategory::Day));
    gallery->setQuery(u"moon"_qs);
    EXPECT_EQ(gallery->shownKinds(), QList<WidgetKind>{WidgetKind::Moon});
    QPushButton *medium = gallery->button(WidgetKind::Moon, WidgetSize::Medium);
    QPushButton *small = gallery->button(WidgetKind::Moon, WidgetSize::Small);
    ASSERT_TRUE(medium && small);
    EXPECT_FALSE(medium->isEnabled());
    EXPECT_TRUE(small->isEnabled());
    small->click();
    EXPECT_EQ(p.board().widgets.last().kind, WidgetKind::Moon);
    EXPECT_EQ(p.board().widgets.last().rect, (GridRect{10, 6, 2, 2}));
    EXPECT_EQ(gallery->footer(), u"Moon, Small, is on Widgets. Widgets is now full."_qs);
    // The last free place is taken, so Small is now refused as Medium was before.
    EXPECT_FALSE(small->isEnabled());
    gallery->setQuery(u"zzqx"_qs);
    EXPECT_TRUE(gallery->shownKinds().isEmpty());
    gallery->close();
    // A closed gallery may still wait for its deletion, so that is carried out before gallery() is
    // expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p.page->gallery());
}

TEST(WidgetSettings, AnEditKeepsWhatCouldNotBeReadAsideAndNeverReplacesANewerDocument)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        // Whether the old text has to be set aside when an edit replaces it.
        bool kept;
    };
    const QString ours = *oneBoard({widget(WidgetKind::Cpu, {0, 0, 2, 2})}).json();
    QString overlapping = ours;
    // Puts a 2 by 2 note at column 1, row 1 in front of the CPU widget, which covers columns and
    // rows 0 to 1. The two share one cell, so the text is valid JSON but not a valid board.
    overlapping.replace(u"\"widgets\":["_qs,
                        u"\"widgets\":[{\"id\":\"00000000-0000-0000-0000-000000000001\","
                        "\"kind\":\"note\",\"rect\":{\"column\":1,\"height\":2,\"row\":1,"
                        "\"width\":2}},"_qs);
    // The schema stays at 1, so this does not count as a newer document. The edit goes through,
    // and the text with the unknown field is set aside whole.
    QString laterField = ours;
    laterField.replace(u"\"schema\":1"_qs, u"\"later\":true,\"schema\":1"_qs);
    const Case cases[] = {
        {"not a document", u"{not json"_qs, true},
        {"a widget this version does not know", BoardTexts::withUnknownWidget(), true},
        {"a field a later version added", laterField, true},
        {"overlapping widgets", overlapping, true},
        {"a schema that is not a number", R"({"boards":[],"schema":"1"})", true},
        {"our own text", ours, false},
        {"nothing stored", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        if (c.stored)
            p.defaults.setString(Boards, *c.stored);
        // The edit must succeed even over a text that could not be read, since the page then works
        // from what it could show.
        p.page->write([](WidgetBoard &board) { board.glass = WidgetGlass::Ink; });
        EXPECT_EQ(p.board().glass, WidgetGlass::Ink);
        const QStringList first = BoardTexts::kept(p.dir.path());
        EXPECT_EQ(first, c.kept ? QStringList{*c.stored} : QStringList());

        // Our own text is understood: the next edit keeps nothing more.
        p.page->write([](WidgetBoard &board) { board.glass = WidgetGlass::Bare; });
        EXPECT_EQ(BoardTexts::kept(p.dir.path()), first);

        // Another unreadable text later gets a file of its own; the first stays as it was.
        p.defaults.setString(Boards, u"{also not json"_qs);
        p.page->write([](WidgetBoard &board) { board.glass = WidgetGlass::Ink; });
        // The new text comes after the earlier ones, which shows that setting one aside does not
        // overwrite another.
        EXPECT_EQ(BoardTexts::kept(p.dir.path()), first + QStringList{u"{also not json"_qs});
    }

    // A newer document stays exactly as it is, however large.
    Page p;
    const QString newer = BoardTexts::newerAndLarge();
    p.defaults.setString(Boards, newer);
    EXPECT_TRUE(p.page->isNewer());
    EXPECT_FALSE(p.page->boardSection()->isEnabled());
    // Neither an edit nor a reset may get through, and because nothing is replaced, nothing is set
    // aside either.
    p.page->write([](WidgetBoard &board) { board.glass = WidgetGlass::Ink; });
    p.page->resetBoard();
    EXPECT_EQ(p.defaults.storedString(Boards), newer);
    EXPECT_TRUE(BoardTexts::kept(p.dir.path()).isEmpty());
}

TEST(WidgetSettings, TheCountdownOffersTheNextFullHour)
{
    struct Case
    {
        QTime now;
        QTime next;
    };
    const QTimeZone utc = QTimeZone::utc();
    // The result is always later than the given time: 10:00 sharp gives 11:00 and not itself, and
    // a single millisecond past the hour does not push it on to 12:00.
    for (const Case &c : {Case{QTime(10, 0, 0), QTime(11, 0)},
                          Case{QTime(10, 59, 59), QTime(11, 0)},
                          Case{QTime(10, 0, 0, 1), QTime(11, 0)}}) {
        SCOPED_TRACE(c.now.toString().toStdString());
        EXPECT_EQ(WidgetSettings::nextHour(QDateTime(QDate(2026, 3, 4), c.now, utc)),
                  QDateTime(QDate(2026, 3, 4), c.next, utc));
    }
    // The last hour of a day leads to midnight of the next date.
    EXPECT_EQ(WidgetSettings::nextHour(QDateTime(QDate(2026, 3, 4), QTime(23, 30), utc)),
              QDateTime(QDate(2026, 3, 5), QTime(0, 0), utc));
    // Clocks going forward skip 02:00 in Berlin.
    const QTimeZone berlin("Europe/Berlin");
    // Half an hour after 01:30 the clocks there read 03:00, so adding one to the hour shown would
    // name a time that does not exist that night.
    EXPECT_EQ(WidgetSettings::nextHour(QDateTime(QDate(2026, 3, 29), QTime(1, 30), berlin)),
              QDateTime(QDate(2026, 3, 29), QTime(3, 0), berlin));
}

} // namespace

TEST(WidgetSettings, TheCanvasTintsAlbumCardsWithWhatPlays)
{
    FakeNowPlayingSource player;
    NowPlayingModel music(player);
    // The board needs both a glass that takes a tint and the Album tint, which is set just below.
    BoardDocument document = oneBoard({widget(WidgetKind::Status, {0, 0, 4, 4})},
                                      WidgetGlass::Tinted);
    WidgetBoard board = document.board(Face::Board1);
    board.tint = WidgetTint::Album;
    document.set(board);
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    defaults.setString(Boards, *document.json());
    JobStore jobs;
    FaceListModel faces(defaults);
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::utc()));
    SettingsContext context;
    context.defaults = &defaults;
    context.jobs = &jobs;
    context.faces = &faces;
    context.clock = &clock;
    // Page leaves this unset, so the test builds its own context. The source and the model are
    // declared before the page and therefore outlive it.
    context.nowPlaying = &music;
    WidgetSettings page(context);
    const WidgetBoardView &view = page.canvas()->boardView();
    EXPECT_FALSE(view.albumColor());

    NowPlayingInfo info;
    info.title = QStringLiteral("A Song");
    info.artwork = pngOf(QColor(40, 90, 200), {16, 16});
    music.setState(NowPlayingState::playing(info));
    ASSERT_TRUE(view.albumColor());
    // The artwork is one flat blue with a hue of about 221 degrees, and 2 degrees either way are
    // allowed. Only the hue is compared, so saturation and brightness may differ from the cover.
    EXPECT_NEAR(view.albumColor()->hsvHue(), QColor(40, 90, 200).hsvHue(), 2);

    music.setState(NowPlayingState::nothing());
    // The colour must go when playback ends and not linger from the last cover.
    EXPECT_FALSE(view.albumColor());
}

TEST(WidgetSettings, TheBoardPickerIsOneSegmentedRowThatKeysAndReadersWorkAsClicksDo)
{
    Page p;
    p.page->show();
    auto *picker = p.page->findChild<SegmentedControl *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->segment(picker->currentIndex()), p.page->boardButton(Face::Board1));

    // A click, a key on the focused segment and a reader's press each choose a board.
    QTest::mouseClick(p.page->boardButton(Face::Board2), Qt::LeftButton);
    EXPECT_EQ(p.page->face(), Face::Board2);
    p.page->boardButton(Face::Board3)->setFocus();
    // Space presses the focused button, so the key takes the same way as a click.
    QTest::keyClick(p.page->boardButton(Face::Board3), Qt::Key_Space);
    EXPECT_EQ(p.page->face(), Face::Board3);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), u"Board"_qs);
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(
        p.page->boardButton(Face::Board1));
    EXPECT_EQ(first->text(QAccessible::Name), u"Widgets board"_qs)
        << "read apart from the sidebar's Widgets page";
    EXPECT_TRUE(first->state().checkable);
    EXPECT_FALSE(first->state().checked);
    // The segment reports itself as checkable, so a reader uses the toggle action on it. The
    // effect may need the event loop, hence the wait of up to 2000 ms.
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page->face() == Face::Board1; }, 2000));
    EXPECT_TRUE(first->state().checked);

    // Chosen from elsewhere, the row follows.
    p.page->setFace(Face::Board2);
    // Each segment carries its face as a number, so the check does not depend on the order of the
    // segments.
    EXPECT_EQ(picker->currentData().toInt(), int(Face::Board2));
}
