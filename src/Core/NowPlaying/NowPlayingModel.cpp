/*
 * Runs the source while at least one Follow handle lives, and announces a reading only when it
 * differs from the held state. The first handle starts the source, whose reports go through
 * setState; the last to go stops it.
 */
#include "Core/NowPlaying/NowPlayingModel.h"

NowPlayingModel::NowPlayingModel(NowPlayingSource &source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{}

NowPlayingModel::~NowPlayingModel()
{
    if (m_followers > 0)
        m_source.stop();
}

void NowPlayingModel::setState(const NowPlayingState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

NowPlayingModel::Follow::Follow(NowPlayingModel &model)
    : m_model(&model)
{
    model.addFollower();
}

NowPlayingModel::Follow::~Follow()
{
    if (m_model)
        m_model->removeFollower();
}

void NowPlayingModel::addFollower()
{
    if (m_followers++ > 0)
        return;
    // A report may arrive after the last follower left or the model was destroyed; the guarded
    // pointer and the count drop it.
    QPointer<NowPlayingModel> self(this);
    m_source.start([self](const NowPlayingState &state) {
        if (self && self->m_followers > 0)
            self->setState(state);
    });
}

void NowPlayingModel::removeFollower()
{
    if (m_followers <= 0 || --m_followers > 0)
        return;
    // The state stays as it was.
    m_source.stop();
}

void NowPlayingModel::send(NowPlayingCommand command)
{
    if (m_state.isPlaying())
        m_source.send(command);
}
