#pragma once

#include "Core/Jobs/WatchedSource.h"

#include <QMap>
#include <QWidget>

class BrandSwitch;
class Defaults;
class FormSection;
class QComboBox;

// The settings section that switches the polled sources on and off and sets
// how long a terminal command runs before it shows. It only writes settings;
// the poller reads them at every tick.
class WatchSettings final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ThresholdChoices[] = {10, 30, 60, 120, 300};

    // The defaults outlive the section.
    explicit WatchSettings(Defaults &defaults, QWidget *parent = nullptr);

    static QString thresholdLabel(int seconds);
    // Xcode and Time Machine have nothing to watch on this system, so their
    // rows are not shown; their stored switches are left as they are.
    static bool isAvailable(WatchedSource source);

    // None for a source whose row is not shown.
    BrandSwitch *switchFor(WatchedSource source) const;
    QComboBox *thresholdPicker() const { return m_picker; }

private:
    void addRow(WatchedSource source);

    Defaults &m_defaults;
    FormSection *m_section;
    QMap<WatchedSource, BrandSwitch *> m_switches;
    QComboBox *m_picker = nullptr;
};
