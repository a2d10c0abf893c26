/*
 * Tests which face pages exist as the current index moves along the row. A sync() call takes the
 * list of faces and the index on screen, builds missing pages through the maker and drops those
 * more than one place away. The rig records both ends of this: the faces the maker was asked for
 * and the faces whose pages reported a change.
 */
#include "UI/Display/FacePages.h"

#include "UI/Display/DisplayRig.h"

#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The maker and the change callback capture this, so a rig must stay where it was constructed.
// Members are destroyed in reverse order, so pages goes first, while the lists and the maker it
// uses still exist.
struct PagesRig : DisplayRig
{
    using DisplayRig::DisplayRig;

    QList<Face> made;
    QList<Face> changed;
    FaceMaker maker = [this](Face face) {
        made.append(face);
        return makeFace(face, {jobs, defaults, clock});
    };
    FacePages pages{maker, [this](Face face) { changed.append(face); }};
};

const QStringList Five{"away", "digitalClock", "analogClock", "weather", "calendar"};

} // namespace

TEST(FacePages, onlyTheFaceOnScreenAndItsNeighboursAreBuilt)
{
    PagesRig rig(Five);
    const QList<Face> faces = rig.faces->faces();
    ASSERT_EQ(faces.size(), 5);
    struct Case
    {
        // The index on screen. At the ends of the row there is just one neighbour, so 0 and 4 give
        // two pages and 2 gives three.
        int index;
        QList<Face> built;
    };
    const Case cases[] = {
        {0, {faces[0], faces[1]}},
        {2, {faces[1], faces[2], faces[3]}},
        {4, {faces[3], faces[4]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        rig.pages.sync(faces, c.index);
        QList<Face> built = rig.pages.built();
        QList<Face> expected = c.built;
        // Both lists are sorted because the order in which built() returns the faces is not part
        // of what is checked.
        std::sort(built.begin(), built.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(built, expected);
        for (Face face : faces)
            EXPECT_EQ(rig.pages.page(face) != nullptr, expected.contains(face));
    }
}

TEST(FacePages, aPageStillNearIsKeptAndOneThatLeavesTheRowIsDropped)
{
    PagesRig rig(Five);
    QList<Face> faces = rig.faces->faces();
    rig.pages.sync(faces, 1);
    FaceView *kept = rig.pages.page(faces[2]);
    ASSERT_TRUE(kept);
    // Forgets the faces made by the first sync, so that the list below holds only what the move
    // from index 1 to 2 added.
    rig.made.clear();

    rig.pages.sync(faces, 2);
    EXPECT_EQ(rig.pages.page(faces[2]), kept) << "a neighbour that comes on screen is not rebuilt";
    EXPECT_EQ(rig.made, QList<Face>{faces[3]}) << "only the new neighbour is made";
    EXPECT_FALSE(rig.pages.page(faces[0]));

    // The neighbour on the right is switched off: the next one moves up.
    const Face gone = faces.takeAt(3);
    // The index stays 2, but the list is one shorter: position 3 now holds the face that was
    // fifth, and its page has to be built.
    rig.pages.sync(faces, 2);
    EXPECT_FALSE(rig.pages.page(gone));
    EXPECT_TRUE(rig.pages.page(faces[3]));
}

TEST(FacePages, aNewMakerRebuildsEveryPageAndAMissingOneBuildsNone)
{
    PagesRig rig(Five);
    const QList<Face> faces = rig.faces->faces();
    rig.pages.sync(faces, 1);
    FaceView *before = rig.pages.page(faces[1]);
    ASSERT_TRUE(before);

    // A maker that cannot build the face on screen leaves that page out.
    const Face unbuilt = faces[1];
    // Returns null for one face. The sync must skip that page and still build the neighbours on
    // both sides.
    rig.pages.setMaker([&](Face face) {
        return face == unbuilt ? nullptr : makeFace(face, {rig.jobs, rig.defaults, rig.clock});
    });
    // Checked before the next sync, so it is setMaker() itself that drops the pages.
    EXPECT_TRUE(rig.pages.built().isEmpty()) << "the old maker's pages are dropped";
    rig.pages.sync(faces, 1);
    EXPECT_FALSE(rig.pages.page(unbuilt));
    EXPECT_TRUE(rig.pages.page(faces[0]));
    EXPECT_TRUE(rig.pages.page(faces[2]));

    rig.pages.setMaker({});
    rig.pages.sync(faces, 1);
    EXPECT_TRUE(rig.pages.built().isEmpty());
}

TEST(FacePages, pagesReportTheirChangesAndFollowReducedMotion)
{
    PagesRig rig(Five);
    const QList<Face> faces = rig.faces->faces();
    rig.pages.setReduceMotion(true);
    rig.pages.sync(faces, 0);
    for (const auto &[face, view] : rig.pages.pages())
        EXPECT_TRUE(view->reduceMotion()) << "a page built later still reduces motion";

    // Moving to index 1 builds the page for faces[2], which did not exist when reduced motion was
    // set, so the pages object has to remember the setting.
    rig.pages.sync(faces, 1);
    ASSERT_TRUE(rig.pages.page(faces[2]));
    EXPECT_TRUE(rig.pages.page(faces[2])->reduceMotion());
    rig.pages.setReduceMotion(false);
    for (const auto &[face, view] : rig.pages.pages())
        EXPECT_FALSE(view->reduceMotion());

    // Reducing motion itself is a change each page reports.
    rig.changed.clear();
    // The signals are emitted by hand, in the order 2 then 0, to show that each report carries the
    // face of the page that sent it.
    emit rig.pages.page(faces[2])->changed();
    emit rig.pages.page(faces[0])->changed();
    EXPECT_EQ(rig.changed, (QList<Face>{faces[2], faces[0]}));

    // A dropped page reports nothing more.
    QPointer<FaceView> dropped = rig.pages.page(faces[0]);
    rig.pages.sync(faces, 3);
    EXPECT_FALSE(dropped);
}
