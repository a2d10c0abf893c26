/*
 * Shows one face's board and decodes the stored boards again only when their text has changed.
 */
#include "Faces/Boards/BoardFace.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

BoardFace::BoardFace(Face face, FaceView::Context context, const Defaults &defaults)
    : m_face(face)
    , m_defaults(defaults)
    , m_view(std::move(context), defaults)
{
    readBoard();
}

bool BoardFace::readBoard()
{
    const std::optional<QString> stored = m_defaults.storedString(SettingKey::widgetBoards);
    // m_readFrom is empty until the first read, so that read decodes even when nothing is stored.
    if (m_readFrom && *m_readFrom == stored)
        return false;
    m_readFrom = stored;
    return m_view.setBoard(BoardDocument::shown(stored).board(m_face));
}

bool BoardFace::applySettings()
{
    // Read first, so that the view applies its settings to the new board.
    const bool board = readBoard();
    return m_view.applySettings() || board;
}
