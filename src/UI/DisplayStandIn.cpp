#include "UI/DisplayStandIn.h"

#include "Core/ClockOptions.h"
#include "Core/Defaults.h"
#include "Core/FaceStore.h"
#include "Core/Theme.h"
#include "Faces/ItemHost.h"
#include "UI/StandInFaceItem.h"

#include <QVBoxLayout>

DisplayStandIn::DisplayStandIn(FaceStore &store, Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_host(new ItemHost(m_clock, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    m_host->setItem(std::make_unique<StandInFaceItem>());
    connect(&m_store, &FaceStore::changed, this, &DisplayStandIn::refresh);
    connect(&m_defaults, &Defaults::defaultsChanged, this, &DisplayStandIn::refresh);
    refresh();
}

void DisplayStandIn::refresh()
{
    const Face face = m_store.currentFace();
    auto *item = static_cast<StandInFaceItem *>(m_host->item());
    const StandInFaceItem::State state{title(face),
                                       face == Face::DigitalClock,
                                       ClockOptions::read(m_defaults).seconds};
    Environment env = m_host->environment();
    env.theme = Theme::effective(m_defaults.string(QStringLiteral("theme")),
                                 m_defaults.string(QStringLiteral("customAccent")),
                                 false);
    m_host->setEnvironment(env);
    if (item->setState(state))
        m_host->itemChanged();
}
