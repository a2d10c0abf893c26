/*
 * Works the settings pages as a screen reader would, through Qt's accessible interfaces, and
 * checks that the store ends up as it would after a click. A test finds an element by its name,
 * and by its role where names repeat, then runs an action or sets a value and reads back both the
 * store and the element's state. StoreLog turns the changes to a store into a map, so that the
 * same control can be clicked, toggled and typed on in separate fresh rigs and the maps compared.
 * Some sections are built alone on the rig's store, without a window around them.
 */
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/SettingKey.h"
#include "Support/AccessibleTree.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Settings/Breaks/DayChips.h"
#include "UI/Settings/Breaks/PostureSettingsSection.h"
#include "UI/Settings/Clocks/WorldClockSettingsSection.h"
#include "UI/Settings/FacesPage.h"
#include "UI/Settings/SettingsRig.h"

#include <QAccessible>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMap>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// What the store holds under each key that changed, as text.
class StoreLog
{
public:
    // Keeps a reference to the store, so the store has to outlive the log. Changes made before the
    // log exists are not in it, which lets a test leave out whatever opening a page writes.
    explicit StoreLog(const Defaults &defaults)
    {
        QObject::connect(&defaults,
                         &Defaults::changed,
                         &m_context,
                         [this, &defaults](const QString &key) {
                             // The value is read while the signal is handled, and a later change
                             // to the same key replaces it, so the map ends with the last value of
                             // each key.
                             m_values.insert(key, valueOf(defaults, key));
                         });
    }
    const QMap<QString, QString> &values() const { return m_values; }

private:
    static QString valueOf(const Defaults &defaults, const QString &key)
    {
        // Asks for one type after another and takes the first that answers: true becomes "true",
        // and the list note, weather becomes "note,weather". A value none of the four getters
        // returns is logged as "?", and a key that has been removed as "-".
        if (const auto value = defaults.storedBool(key))
            return *value ? QStringLiteral("true") : QStringLiteral("false");
        if (const auto value = defaults.storedInteger(key))
            return QString::number(*value);
        if (const auto value = defaults.storedString(key))
            return *value;
        if (const auto value = defaults.storedStringList(key))
            return value->join(u',');
        return defaults.contains(key) ? QStringLiteral("?") : QStringLiteral("-");
    }

    // Stands as the receiver of the connection. When the log is destroyed this goes with it, and
    // Qt drops the lambda that still points at the log.
    QObject m_context;
    QMap<QString, QString> m_values;
};

// Disabled buttons are left out because they would ignore a click. Pages built alike list their
// buttons in the same order, which is what lets the toggle test name a control by its index.
QList<QAbstractButton *> checkables(QWidget *page)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (button->isCheckable() && button->isEnabled())
            buttons.append(button);
    return buttons;
}

} // namespace

TEST(SettingsAccessibility, aSidebarRowToggledOrPressedOpensItsPage)
{
    for (const QString &action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        // The first action leaves the Sound page open, so the second needs a view that starts on
        // General again to prove anything.
        SettingsRig rig;
        SettingsView &view = rig.open(SettingsPage::General);
        QAccessibleInterface *sound = AccessibleTree::find(&view, QStringLiteral("Sound"));
        ASSERT_TRUE(sound);
        ASSERT_TRUE(AccessibleTree::act(sound, action));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.page(), SettingsPage::Sound);
        EXPECT_TRUE(sound->state().checked);
    }
}

// Every on/off control of every page: its toggle by a screen reader, and
// the space key, store what a click stores.
TEST(SettingsAccessibility, everyToggleStoresWhatAClickStores)
{
    // Listed by hand, so a page that gains its first switch has to be added here to be covered.
    const QList<SettingsPage> pages{SettingsPage::General,
                                    SettingsPage::Showing,
                                    SettingsPage::Breaks,
                                    SettingsPage::Appearance,
                                    SettingsPage::Faces,
                                    SettingsPage::Widgets,
                                    SettingsPage::Sound};
    int checked = 0;
    for (const SettingsPage page : pages) {
        // The count comes from a rig that is gone before the first control is used, so the
        // counting leaves nothing behind in the stores compared later.
        const int count = [&] {
            SettingsRig rig;
            return int(checkables(rig.open(page).pageWidget()).size());
        }();
        for (int i = 0; i < count; ++i) {
            // The same control on two fresh pages: clicked on one, toggled
            // by the reader or the keyboard on the other.
            const auto outcome = [&](const std::function<void(QAbstractButton *)> &use) {
                SettingsRig rig;
                QWidget *shown = rig.open(page).pageWidget();
                const QList<QAbstractButton *> buttons = checkables(shown);
                // Guards the at() below if a fresh page should have fewer buttons than were
                // counted. An empty pair comes back instead.
                if (i >= buttons.size())
                    return std::pair(QString(), QMap<QString, QString>());
                // Made after the page is open and before the control is used, so it holds what the
                // control caused.
                StoreLog log(rig.defaults);
                QAbstractButton *button = buttons.at(i);
                // A switch may have no text of its own, and a plain button may have no accessible
                // name. Whichever is there names the case in a failure.
                const QString name = button->accessibleName().isEmpty() ? button->text()
                                                                        : button->accessibleName();
                use(button);
                // Writes that are queued rather than made during the click have to arrive before
                // the log is read.
                QCoreApplication::processEvents();
                return std::pair(name, log.values());
            };
            const auto [name, clicked] = outcome([](QAbstractButton *b) { b->click(); });
            SCOPED_TRACE(QString(title(page) + QStringLiteral(" › ") + name).toStdString());
            const auto [readerName, toggled] = outcome([](QAbstractButton *b) {
                // ASSERT_TRUE leaves just this lambda, which is why the lambda returns nothing.
                // The comparison after it still runs and shows what was stored.
                ASSERT_TRUE(AccessibleTree::act(QAccessible::queryAccessibleInterface(b),
                                                QAccessibleActionInterface::toggleAction()));
            });
            EXPECT_EQ(toggled, clicked);
            const auto [keyName, typed] = outcome([](QAbstractButton *b) {
                // A button is clicked by the release of the space bar after its press, so both
                // events are sent. They go straight to the button, and neither focus nor an active
                // window is needed.
                QKeyEvent press(QEvent::KeyPress,
                                Qt::Key_Space,
                                Qt::NoModifier,
                                QStringLiteral(" "));
                QKeyEvent release(QEvent::KeyRelease,
                                  Qt::Key_Space,
                                  Qt::NoModifier,
                                  QStringLiteral(" "));
                QCoreApplication::sendEvent(b, &press);
                QCoreApplication::sendEvent(b, &release);
            });
            EXPECT_EQ(typed, clicked);
            ++checked;
        }
    }
    // If no controls were found the loops would compare nothing and pass, so a least number is
    // asked for.
    EXPECT_GT(checked, 10);
}

TEST(SettingsAccessibility, theFacesListReadsAndTurnsFacesOnRowByRow)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::Faces);
    auto *page = view.pageAs<FacesPage>();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page->list());
    ASSERT_TRUE(list);
    // The action toggles, so the face has to be off to begin with; otherwise the same step would
    // turn it off.
    ASSERT_FALSE(rig.faces.list().on.contains(Face::Calendar));
    QAccessibleInterface *calendar = AccessibleTree::find(list, title(Face::Calendar));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->role(), QAccessible::ListItem);
    // The row has to hang directly beneath the list, or a reader moving up from it would not
    // arrive at the list.
    EXPECT_EQ(calendar->parent(), list);
    EXPECT_TRUE(calendar->state().checkable);
    EXPECT_FALSE(calendar->state().checked);

    ASSERT_TRUE(AccessibleTree::act(calendar, QAccessibleActionInterface::toggleAction()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.faces.list().on.contains(Face::Calendar));
    // The rows are built anew; the new one is on.
    calendar = AccessibleTree::find(QAccessible::queryAccessibleInterface(page->list()),
                                    title(Face::Calendar));
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->state().checked);
}

TEST(SettingsAccessibility, dropDownsAreNamedByTheirLabelAndReadTheirChoice)
{
    // Counts the drop-downs really checked. Those without a name or a current text are skipped, so
    // the loop alone could pass without testing any.
    int named = 0;
    for (const SettingsPage page : {SettingsPage::General,
                                    SettingsPage::Showing,
                                    SettingsPage::Breaks,
                                    SettingsPage::Appearance,
                                    SettingsPage::Faces,
                                    SettingsPage::Widgets,
                                    SettingsPage::Sound}) {
        SettingsRig rig;
        SettingsView &view = rig.open(page);
        // Begun again for every page: a name must be unique within its page but may return on
        // another.
        QStringList names;
        for (QComboBox *combo : view.pageWidget()->findChildren<QComboBox *>()) {
            if (combo->accessibleName().isEmpty() || combo->currentText().isEmpty())
                continue;
            SCOPED_TRACE(combo->accessibleName().toStdString());
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
            EXPECT_EQ(iface->role(), QAccessible::ComboBox);
            EXPECT_EQ(iface->text(QAccessible::Name), combo->accessibleName());
            EXPECT_EQ(iface->text(QAccessible::Value), combo->currentText());
            ASSERT_TRUE(iface->textInterface());
            // Read from 0 to the character count, the text interface must give the whole choice,
            // the same as the value above.
            EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
                      combo->currentText());
            EXPECT_FALSE(names.contains(combo->accessibleName())) << "a second drop-down so named";
            names.append(combo->accessibleName());
            ++named;
        }
    }
    EXPECT_GT(named, 3);
}

TEST(SettingsAccessibility, worldCityRowsHoldTheirRemoveButtons)
{
    SettingsRig rig;
    // Stored before the section is built. The rows are named after the city part, so Europe/Paris
    // gives a button called "Remove Paris".
    rig.defaults.setString(SettingKey::worldCities, QStringLiteral("Europe/Paris,Asia/Tokyo"));
    WorldClockSettingsSection section(rig.defaults);
    QListWidget *list = section.list();
    ASSERT_TRUE(list);
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(rows->childCount(), 2);
    QAccessibleInterface *paris = rows->child(0);
    EXPECT_EQ(paris->role(), QAccessible::ListItem);
    // Searched for beneath the Paris row and not in the whole list, which proves that the button
    // belongs to its row.
    QAccessibleInterface *remove = AccessibleTree::find(paris, QStringLiteral("Remove Paris"));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(AccessibleTree::act(remove, QAccessibleActionInterface::pressAction()));
    // The removal may come after the press has returned, so the test waits for the stored text
    // instead of reading it once.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return rig.defaults.string(SettingKey::worldCities) == QStringLiteral("Asia/Tokyo");
    })) << rig.defaults.string(SettingKey::worldCities).toStdString();
}

TEST(SettingsAccessibility, officeDayChipsAreOneOnOffButtonADay)
{
    // Day names and the first day of the week come from the locale. British English gives English
    // names and a week that starts on Monday, whatever the machine is set to, and it has to be in
    // place before the chips are built.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    SettingsRig rig;
    // One digit stands for each office day, with 2 for Monday, 4 for Wednesday and 7 for Saturday,
    // so this is Monday to Friday.
    rig.defaults.setString(BreakSettings::OfficeDays, QStringLiteral("23456"));
    DayChips chips(rig.defaults);
    // No layout holds the chips here, so they are given the size they ask for.
    chips.resize(chips.sizeHint());
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&chips);
    ASSERT_EQ(row->childCount(), 7);
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names.append(row->child(i)->text(QAccessible::Name));
    EXPECT_EQ(names,
              QStringList(
                  {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    EXPECT_TRUE(row->child(0)->state().checked);
    EXPECT_TRUE(row->child(0)->state().checkable);
    EXPECT_FALSE(row->child(5)->state().checked);

    ASSERT_TRUE(AccessibleTree::act(row->child(5), QAccessibleActionInterface::toggleAction()));
    // Saturday's 7 joins the five digits already there.
    EXPECT_EQ(rig.defaults.string(BreakSettings::OfficeDays), QStringLiteral("234567"));
    EXPECT_TRUE(row->child(5)->state().checked);

    // The keyboard: two steps right, then the space bar, taps Wednesday.
    for (const int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space})
        QTest::keyClick(&chips, Qt::Key(key));
    // The keys start from Monday, so two steps right reach Wednesday. It was on, and the space bar
    // takes its 4 out of 234567.
    EXPECT_EQ(rig.defaults.string(BreakSettings::OfficeDays), QStringLiteral("23567"));
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

TEST(SettingsAccessibility, thePostureSwitchToggledByAReaderStoresItsChoice)
{
    SettingsRig rig;
    // Comes before the first interface is asked for, because Qt keeps the interface it has once
    // made for an object.
    ControlAccessible::install();
    // The last argument answers the question of camera access, so the result doesn't hang on the
    // permissions of the machine that runs the test.
    PostureSettingsSection section(rig.defaults, nullptr, [] { return CameraAccess::Authorized; });
    QAccessibleInterface *watch = AccessibleTree::find(&section,
                                                       QStringLiteral(
                                                           "Watch my posture and blinking"),
                                                       QAccessible::CheckBox);
    ASSERT_TRUE(watch);
    ASSERT_TRUE(AccessibleTree::act(watch, QAccessibleActionInterface::toggleAction()));
    EXPECT_TRUE(rig.defaults.boolValue(BreakSettings::PostureOn));
    EXPECT_TRUE(watch->state().checked);
}

TEST(SettingsAccessibility, aReaderChoosesNightModeFromItsListAndSetsTheHoursInMinutes)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::Appearance);
    // Found by accessible name, so the test doesn't depend on where the drop-down stands on the
    // page.
    QComboBox *night = nullptr;
    for (QComboBox *combo : view.pageWidget()->findChildren<QComboBox *>())
        if (combo->accessibleName() == QStringLiteral("Night mode"))
            night = combo;
    ASSERT_TRUE(night);
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(night);
    // For a combo box, Qt gives the list of choices as the first accessible child, even while the
    // popup is closed.
    QAccessibleInterface *list = combo->child(0);
    ASSERT_TRUE(list);
    // The choice's item reads as selected while the list is closed.
    QAccessibleInterface *chosen = AccessibleTree::find(list, night->currentText());
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->state().selected);

    // Selecting another item there, as a reader's toggle does, chooses it.
    QAccessibleInterface *hours = AccessibleTree::find(list, QStringLiteral("The hours I choose"));
    ASSERT_TRUE(hours);
    ASSERT_TRUE(AccessibleTree::act(hours, QAccessibleActionInterface::toggleAction()));
    QCoreApplication::processEvents();
    // What is stored is a short key and not the visible title, so the wording of the choice can
    // change without touching saved settings.
    EXPECT_EQ(rig.defaults.storedString(SettingKey::nightMode), QStringLiteral("hours"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("The hours I choose"));

    // The hours read, and are set, as minutes after midnight.
    QAccessibleInterface *from = AccessibleTree::find(view.pageWidget(),
                                                      QStringLiteral("From"),
                                                      QAccessible::SpinBox);
    ASSERT_TRUE(from);
    QAccessibleValueInterface *value = from->valueInterface();
    ASSERT_TRUE(value);
    // 1260 is 21 × 60, or 21:00, the hour shown while the test has set none.
    EXPECT_EQ(value->currentValue().toInt(), 1260);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    // The last minute of the day: 24 × 60 - 1 = 1439, or 23:59.
    EXPECT_EQ(value->maximumValue().toInt(), 1439);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);
    // 1410 is 23:30. The value set by a reader has to reach the store as well as the field.
    value->setCurrentValue(1410);
    EXPECT_EQ(rig.defaults.storedInteger(SettingKey::nightStart), 1410);
    EXPECT_EQ(value->currentValue().toInt(), 1410);
    // Far beyond the day's end, so it must stop at 1439 and neither wrap round nor be stored as
    // given.
    value->setCurrentValue(5000);
    EXPECT_EQ(rig.defaults.storedInteger(SettingKey::nightStart), 1439) << "kept within the day";
    // A change from elsewhere reads at once.
    rig.defaults.setInteger(SettingKey::nightStart, 60);
    // 60 is 01:00. No events are processed in between, so the field has to follow the store
    // directly.
    EXPECT_EQ(value->currentValue().toInt(), 60);
}

TEST(SettingsAccessibility, sectionTitlesAreHeadingsAndSwitchesAreCheckBoxes)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::General);
    // The role is part of the search, so plain text that happens to say "About" would not do.
    QAccessibleInterface *about = AccessibleTree::find(view.pageWidget(),
                                                       QStringLiteral("About"),
                                                       QAccessible::Heading);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->role(), QAccessible::Heading);
    // Searched from the whole view, where the sidebar has a row of the same name. The role tells
    // the title from that row.
    EXPECT_TRUE(AccessibleTree::find(&view, QStringLiteral("General"), QAccessible::Heading))
        << "the page's title too";
    QAccessibleInterface *welcome = AccessibleTree::find(view.pageWidget(),
                                                         QStringLiteral("Welcome…"),
                                                         QAccessible::Button);
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->role(), QAccessible::Button);

    view.setPage(SettingsPage::Appearance);
    // pageWidget is asked for again, as after setPage it stands for the Appearance page.
    QAccessibleInterface *shift = AccessibleTree::find(view.pageWidget(),
                                                       QStringLiteral("Shift the picture slowly"),
                                                       QAccessible::CheckBox);
    ASSERT_TRUE(shift);
    EXPECT_TRUE(shift->state().checkable);
    // Compared with the store instead of a fixed value, so a new default for this setting would
    // not break the test.
    EXPECT_EQ(shift->state().checked, rig.defaults.boolValue(SettingKey::burnInShift));
}
