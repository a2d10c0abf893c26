#pragma once

#include "Core/Faces/Face.h"
#include "UI/Display/FaceMaker.h"

#include <QList>

#include <functional>
#include <map>
#include <memory>

// The built pages of the row of faces: the face on screen and its
// neighbours, so a step shows them at once. Pages farther away are dropped.
class FacePages final
{
public:
    static constexpr int BuiltNeighbours = 1;
    using Pages = std::map<Face, std::unique_ptr<FaceView>>;
    // A page reported a change: a look sliding in, or new content.
    using Changed = std::function<void(Face)>;

    FacePages(FaceMaker makeFace, Changed changed);
    Q_DISABLE_COPY_MOVE(FacePages)

    // Drops every page; the next sync builds them anew.
    void setMaker(FaceMaker makeFace);
    // Builds what is missing around `index` and drops the rest.
    void sync(const QList<Face> &faces, int index);

    FaceView *page(Face face) const;
    QList<Face> built() const;
    const Pages &pages() const { return m_pages; }

    void setReduceMotion(bool reduce);
    void setControlsVisible(bool visible);

private:
    FaceMaker m_makeFace;
    Changed m_changed;
    bool m_reduceMotion = false;
    Pages m_pages;
};
