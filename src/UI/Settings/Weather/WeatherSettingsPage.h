#pragma once

#include "Platform/PlaceLocator.h"

#include <QWidget>

#include <memory>

class Defaults;
class PlaceSearch;
class QLabel;
class QLineEdit;
class QPushButton;

// The weather place: a city found in the offline database, or this
// machine's own location once. The only writer of the three place keys.
class WeatherSettingsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit WeatherSettingsPage(Defaults &defaults, QWidget *parent = nullptr);
    // The locator and the search are not owned and outlive the page.
    WeatherSettingsPage(Defaults &defaults,
                        PlaceLocator &locator,
                        PlaceSearch &search,
                        QWidget *parent = nullptr);

    ~WeatherSettingsPage() override;

    static QString notFound(const QString &query);
    static QString failureText(PlaceLocator::Failure failure);

    QLineEdit *cityField() const { return m_city; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *locateButton() const { return m_locate; }
    QLabel *placeLabel() const { return m_place; }
    QLabel *messageLabel() const { return m_message; }
    bool isBusy() const { return m_busy; }

    void find();
    void locate();

private:
    void build();
    void store(double latitude, double longitude, const QString &name);
    void setBusy(bool busy);
    void showMessage(const QString &text);
    void refresh();

    Defaults &m_defaults;
    std::unique_ptr<PlaceLocator> m_ownLocator;
    PlaceLocator *m_locator;
    PlaceSearch *m_search;
    QLabel *m_place = nullptr;
    QLineEdit *m_city = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_locate = nullptr;
    QLabel *m_message = nullptr;
    bool m_busy = false;
    // Only the latest request may store a place or end the busy state.
    quint64 m_request = 0;
};
