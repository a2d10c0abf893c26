/*
 * Keeps a small window of face views alive around the current index. sync first drops the views
 * that fell outside the window, then builds the missing ones through the maker, and passes their
 * change signals on by face.
 */
#include "UI/Display/FacePages.h"

#include <cstdlib>

FacePages::FacePages(FaceMaker makeFace, Changed changed)
    : m_makeFace(std::move(makeFace))
    , m_changed(std::move(changed))
{}

void FacePages::setMaker(FaceMaker makeFace)
{
    m_makeFace = std::move(makeFace);
    // Views from the old maker are destroyed here, so pointers handed out by page() are no longer
    // valid.
    m_pages.clear();
}

void FacePages::sync(const QList<Face> &faces, int index)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        const qsizetype position = faces.indexOf(it->first);
        // A face no longer in the list has position -1 and goes too.
        if (position < 0 || std::abs(position - index) > BuiltNeighbours)
            it = m_pages.erase(it);
        else
            ++it;
    }
    if (!m_makeFace)
        return;
    // The window is clamped to the list: index 0 of 5 faces builds 0 and 1, and an empty list
    // gives an upper bound of -1, so nothing is built.
    for (int position = qMax(0, index - BuiltNeighbours);
         position <= qMin(int(faces.size()) - 1, index + BuiltNeighbours);
         ++position) {
        const Face face = faces.at(position);
        if (m_pages.contains(face))
            continue;
        std::unique_ptr<FaceView> view = m_makeFace(face);
        if (!view)
            continue;
        view->setReduceMotion(m_reduceMotion);
        // The view is also the context object, so the connection ends when the page is dropped.
        QObject::connect(view.get(), &FaceView::changed, view.get(), [this, face] {
            if (m_changed)
                m_changed(face);
        });
        m_pages.emplace(face, std::move(view));
    }
}

FaceView *FacePages::page(Face face) const
{
    const auto found = m_pages.find(face);
    return found == m_pages.end() ? nullptr : found->second.get();
}

QList<Face> FacePages::built() const
{
    QList<Face> faces;
    for (const auto &[face, view] : m_pages)
        faces.append(face);
    return faces;
}

void FacePages::setReduceMotion(bool reduce)
{
    // Remembered as well as passed on, since sync gives it to pages built later.
    m_reduceMotion = reduce;
    for (const auto &[face, view] : m_pages)
        view->setReduceMotion(reduce);
}

void FacePages::setControlsVisible(bool visible)
{
    for (const auto &[face, view] : m_pages)
        view->setControlsVisible(visible);
}
