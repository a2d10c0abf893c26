#pragma once

#include <QWidget>

class Defaults;
class QComboBox;

// The Locking section: lock when the user comes back and ends the display,
// and lock outright after the display has been up a while. It only writes
// the two settings; the application shell does the locking.
class LockSettingsSection final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString AfterKey = QStringLiteral("lockAfterMinutes");
    static inline const QString ReturnKey = QStringLiteral("lockOnReturnMinutes");
    static constexpr int ReturnChoices[] = {0, 1, 5, 15};
    static constexpr int AfterChoices[] = {0, 5, 15, 30, 60};

    // lockNowAvailable: whether the session can lock at once; otherwise the
    // footer says that locking goes through the screen saver.
    LockSettingsSection(Defaults &defaults, bool lockNowAvailable, QWidget *parent = nullptr);

    QComboBox *returnPicker() const { return m_return; }
    QComboBox *afterPicker() const { return m_after; }
    static QString footer(bool lockNowAvailable);

private:
    QComboBox *m_return;
    QComboBox *m_after;
};
