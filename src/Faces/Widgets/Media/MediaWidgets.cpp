#include "Faces/Widgets/WidgetFamilies.h"

#include "Core/Settings/Defaults.h"
#include "Faces/Note/NoteFace.h"
#include "Faces/Photos/PhotosFace.h"
#include "Faces/Widgets/Media/NowPlayingWidget.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makeMedia(WidgetKind kind,
                                       const FaceView::Context &context,
                                       const Defaults &defaults)
{
    switch (kind) {
    case WidgetKind::NowPlaying:
        return std::make_unique<NowPlayingWidget>(context.nowPlaying);
    case WidgetKind::Note: {
        // The face's compact form, so the board hands it the note as it does the face.
        auto note = std::make_unique<NoteFace>(true);
        note->setNote(defaults.string(NoteFace::Key));
        return note;
    }
    case WidgetKind::Photos:
        // The slideshow follows the settings it was given; none: the plain card.
        if (context.defaults)
            return std::make_unique<PhotosFace>(*context.defaults, true);
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace WidgetFamilies
