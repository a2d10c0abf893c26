#pragma once

#include <QPointer>
#include <QWidget>

class BreakController;
class BreakOverview;
class DayChips;
class FormSection;
class Defaults;
class QComboBox;
class QLineEdit;
class QTimeEdit;

// The Breaks page of the settings window: today's record and every break
// setting, each control bound to its key. It never pushes settings to the
// scheduler, which reads the keys itself; only Try a Break calls into it.
class BreaksSettingsPage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int EveryChoices[] = {10, 15, 20, 25, 30, 45, 60};
    static constexpr int SecondsChoices[] = {10, 20, 30, 45, 60};
    static constexpr int StretchEveryChoices[] = {30, 45, 60, 90, 120};
    static constexpr int StretchMinutesChoices[] = {1, 2, 3, 5, 10, 15};

    // The defaults outlive the page.
    explicit BreaksSettingsPage(Defaults &defaults, QWidget *parent = nullptr);

    // The scheduler behind the Today card and Try a Break; may stay unset.
    void setController(BreakController *breaks);
    // The posture section, placed below the break's own sections; owned by
    // the page from then on. Its title is its object name.
    void addPostureSection(QWidget *section);

    // "1 h", "1 h 30 min", "45 min".
    static QString stretchEveryLabel(int minutes);
    // Minutes after midnight and back; out-of-range minutes are pulled in.
    static QTime timeOf(qint64 minutes);
    static int minutesOf(const QTime &time);

    BreakOverview *overview() const { return m_overview; }
    DayChips *dayChips() const { return m_chips; }
    QWidget *section(const QString &title) const;

private:
    FormSection *addSection(const QString &title, const QString &footer);
    void bindPicker(QComboBox &picker, const QString &key);
    void bindTime(QTimeEdit &edit, const QString &key);
    void updateEnabled();
    void refreshOverview();

    Defaults &m_defaults;
    QPointer<BreakController> m_breaks;
    BreakOverview *m_overview = nullptr;
    DayChips *m_chips = nullptr;
    QList<QWidget *> m_sections;
    QComboBox *m_every = nullptr;
    QComboBox *m_seconds = nullptr;
    QComboBox *m_stretchEvery = nullptr;
    QComboBox *m_stretchMinutes = nullptr;
    QTimeEdit *m_from = nullptr;
    QTimeEdit *m_until = nullptr;
    QLineEdit *m_message = nullptr;
};
