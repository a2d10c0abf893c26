/*
 * Builds the general page from top to bottom: a section with the login switch and the shortcut
 * recorder, the locking settings, and the about section. The login switch and recorder appear only
 * if the context supplies their objects, and the locking part only if its maker returns a widget.
 * The login switch mirrors LoginItem: each click is passed on and the state is then read back,
 * along with any problem text.
 */
#include "UI/Settings/GeneralPage.h"

#include "Core/Display/LoginItem.h"
#include "Core/PlatformTexts.h"
#include "Core/Updates/UpdateManager.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/HotKeyRecorder.h"
#include "UI/Settings/SettingsContext.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// A directory at the path does not count. The empty list makes addLinks leave out the whole Help
// row.
QList<GeneralPage::Link> GeneralPage::links(const QString &readme)
{
    if (readme.isEmpty() || !QFileInfo(readme).isFile())
        return {};
    return {{PlatformTexts::readmeLink, QUrl::fromLocalFile(readme)}};
}

// For "/usr/bin" this gives "/usr/share/doc/velmarch/README.md". cleanPath works on the text
// alone, so the file need not exist; links() checks that.
QString GeneralPage::installedReadme(const QString &applicationDir)
{
    return QDir::cleanPath(applicationDir + QStringLiteral("/../share/doc/velmarch/README.md"));
}

GeneralPage::GeneralPage(SettingsContext &context, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new FormSection(QString(), this);
    layout->addWidget(first);

    if (LoginItem *login = context.loginItem) {
        m_login = first->addSwitch(tr("Launch at Login"));
        m_problem = first->addNote(QString());
        const auto show = [this, login] {
            // Without the blocker, setChecked would emit toggled and the handler below would call
            // login->set again for a mere refresh.
            const QSignalBlocker quiet(m_login);
            m_login->setChecked(login->isEnabled());
            m_problem->setText(login->problem().value_or(QString()));
            FormSection::rowOf(m_problem)->setVisible(login->problem().has_value());
        };
        show();
        connect(login, &LoginItem::changed, this, show);
        // A refused change springs back: the switch shows what the entry now says.
        connect(m_login, &QAbstractButton::toggled, this, [login, show](bool on) {
            // show() runs right after set(), so the switch and the note are corrected without
            // relying on the changed signal.
            login->set(on);
            show();
        });
    }
    if (context.hotKey) {
        m_recorder = new HotKeyRecorder(*context.hotKey);
        first->addRow(m_recorder);
    }

    if (QWidget *locking = context.sections.make(SettingsSlot::Locking, *context.defaults, this))
        layout->addWidget(locking);
    // No updates section: the distribution's package manager updates us.
    addAbout(context);
}

void GeneralPage::addAbout(SettingsContext &context)
{
    auto *section = new FormSection(tr("About"), this);
    layout()->addWidget(section);
    auto *welcome = new QPushButton(tr("Welcome…"));
    welcome->setToolTip(tr("Open the walkthrough again, with Try It"));
    // Named by what it opens, not by the row's version line.
    welcome->setAccessibleName(tr("Welcome…"));
    section->addLabelled(QStringLiteral("Velmarch ") + UpdateManager::shortVersion(), welcome);
    // The callback is copied into the lambda, so a later click does not reach back into the
    // context. An empty one makes the click do nothing.
    connect(welcome, &QPushButton::clicked, this, [show = context.showWelcome] {
        if (show)
            show();
    });

    addLinks(*section, links(context.readmePath));
    // No content is passed, so this is a row of text only; the returned row is kept for
    // privacyRow().
    m_privacy = section->addLabelled(tr("Privacy"), nullptr, PlatformTexts::privacyNote);
}

void GeneralPage::addLinks(FormSection &section, const QList<Link> &shown)
{
    if (shown.isEmpty())
        return;
    auto *linksRow = new QWidget;
    auto *row = new QHBoxLayout(linksRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    for (const Link &link : shown) {
        auto *button = new QPushButton(link.text, linksRow);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setForegroundRole(QPalette::Link);
        // The URL is captured by value because the list of links may be gone by the time of the
        // click.
        connect(button, &QPushButton::clicked, this, [url = link.url] {
            QDesktopServices::openUrl(url);
        });
        row->addWidget(button);
    }
    // The stretch takes the spare width, keeping the buttons together at the leading side.
    row->addStretch(1);
    section.addLabelled(tr("Help"), linksRow);
}
