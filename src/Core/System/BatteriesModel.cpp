/*
 * Runs a reading loop only while someone follows. The first Follow schedules a reading, accept()
 * stores its result and starts the sleep, and the sleep's end triggers the next reading. Each
 * start and stop changes the generation, which separates late results from the loop now running.
 */
#include "Core/System/BatteriesModel.h"

#include "Core/Time/ContinuousSleep.h"

#include <QTimer>

BatteriesModel::BatteriesModel(Reader reader, BootClock bootClock, QObject *parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_sleep(bootClock ? new ContinuousSleep(std::move(bootClock), this)
                        : new ContinuousSleep(this))
{
    connect(m_sleep, &ContinuousSleep::elapsed, this, [this] {
        if (m_followers > 0)
            readNow();
    });
}

BatteriesModel::~BatteriesModel() = default;

BatteriesModel::Follow::Follow(BatteriesModel &model)
    : m_model(&model)
{
    model.addFollower();
}

BatteriesModel::Follow::~Follow()
{
    if (m_model)
        m_model->removeFollower();
}

void BatteriesModel::addFollower()
{
    if (m_followers++ > 0)
        return;
    ++m_generation;
    // Followers join while painting: the reading starts from the event loop.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        // Join, leave and join again before the event loop runs: the generations go 1, 2, 3, and
        // only the last timer reads.
        if (m_followers > 0 && generation == m_generation)
            readNow();
    });
}

void BatteriesModel::removeFollower()
{
    if (m_followers <= 0 || --m_followers > 0)
        return;
    ++m_generation;
    m_sleep->stop();
    // Lets a new loop read at once, even while the old reading is still out.
    m_reading = false;
}

void BatteriesModel::readNow()
{
    if (m_reading || !m_reader)
        return;
    // Set before the call, since a reader that answers at once clears it again in accept().
    m_reading = true;
    const quint64 generation = m_generation;
    QPointer<BatteriesModel> self(this);
    m_reader([self, generation](Devices devices) {
        if (self)
            self->accept(generation, std::move(devices));
    });
}

void BatteriesModel::accept(quint64 generation, Devices devices)
{
    // m_reading stays as it is here, because it may belong to a newer loop.
    if (generation != m_generation)
        return; // its loop ended while it read
    m_reading = false;
    // The next reading starts a full pace after this one finished.
    m_sleep->start(Pace);
    if (devices == m_devices)
        return;
    m_devices = std::move(devices);
    emit changed();
}
