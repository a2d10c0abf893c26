#pragma once

#include <QStringList>
#include <QWidget>

class Defaults;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

// The World Clocks face's settings: its look, the saved cities in their
// order with remove and drag to reorder, and a search to add a city while
// fewer than six are listed.
class WorldClockSettingsSection final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaximumCities = 6;
    static constexpr int SearchLimit = 8;

    WorldClockSettingsSection(Defaults &defaults, QWidget *parent = nullptr);

    // Every edit rewrites the whole list from what the face reads. A row is
    // its position, so a repeated city is removed once; the last city stays.
    static QString removed(const QStringList &ids, int row);
    static QString moved(const QStringList &ids, int from, int to);
    static QString added(const QStringList &ids, const QString &id);
    static QString rowTitle(const QString &id);

    QListWidget *list() const { return m_list; }
    QLineEdit *search() const { return m_search; }
    QLabel *fullMessage() const { return m_full; }
    // The ids the results offer, in order.
    QStringList results() const { return m_results; }
    void choose(const QString &id);

protected:
    // From the search field, Down moves to the results and Return takes the
    // first; among the results, Up and Down move and Return takes one.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList ids() const;
    void rebuild();
    void searchFor(const QString &query);
    void write(const QString &saved);

    Defaults &m_defaults;
    QListWidget *m_list;
    QLabel *m_full;
    QWidget *m_adding;
    QLineEdit *m_search;
    QVBoxLayout *m_resultRows;
    QStringList m_results;
    QList<QWidget *> m_resultButtons;
};
