/*
 * Puts together everything a settings view needs in a test: a store in a temporary folder, jobs,
 * faces, a clock, and a context that points at them. A test changes keys or context fields first,
 * then calls open, and only then uses find or the view.
 */
#pragma once

#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/ManualClock.h"
#include "UI/Settings/SettingsContext.h"
#include "UI/Settings/SettingsView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

// A settings window's content over a store of its own, with a fixed clock.
struct SettingsRig
{
    // The order of the members matters. The store needs the folder's path, and since members are
    // destroyed in reverse, the view goes before the objects its context points to.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    FaceListModel faces{defaults};
    SettingsContext context;
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::utc())};
    bool onCharger = true;
    QList<FoleySound> previews;
    std::unique_ptr<SettingsView> view;

    SettingsRig()
    {
        registerAll(defaults);
        context.defaults = &defaults;
        context.jobs = &jobs;
        context.faces = &faces;
        context.clock = &clock;
        context.onCharger = [this] { return onCharger; };
        context.previewSound = [this](FoleySound sound) { previews.append(sound); };
        context.home = dir.path() + QStringLiteral("/home");
        // Never the machine's own folders.
        context.linkFolders = {context.home + QStringLiteral("/.local/bin"),
                               dir.path() + QStringLiteral("/system/bin")};
    }

    SettingsView &open(SettingsPage page)
    {
        // Opening again replaces the earlier view, so references and widgets taken from it are no
        // longer valid.
        view = std::make_unique<SettingsView>(context, page);
        return *view;
    }

    template<typename T>
    T *find(const QString &accessibleName) const
    {
        // Searches only the page now shown and gives the first match, or null if there is none.
        for (T *widget : view->pageWidget()->findChildren<T *>()) {
            if (widget->accessibleName() == accessibleName)
                return widget;
        }
        return nullptr;
    }
};
