/*
 * Declares the settings page whose controls are built once in the constructor and then refreshed
 * in place. The accessors hand out those same widgets, which belong to the page through Qt's
 * parent chain, so callers must not delete them.
 */
#pragma once

#include <QWidget>

#include <memory>

class BrandSwitch;
class LidPose;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
struct SettingsContext;

// When the display opens by itself, how jobs signal, the lid, and which screen.
class ShowingPage final : public QWidget
{
    Q_OBJECT

public:
    ShowingPage(SettingsContext &context, QWidget *parent = nullptr);
    // Defined in the source file because LidPose is only forward declared here, and unique_ptr
    // needs the complete type to delete it.
    ~ShowingPage() override;

    BrandSwitch *autoStart() const { return m_autoStart; }
    QComboBox *idleMinutes() const { return m_idle; }
    BrandSwitch *alsoOnBattery() const { return m_battery; }
    QWidget *pausedRow() const { return m_pausedRow; }
    QPushButton *resume() const { return m_resume; }
    QComboBox *signalPicker() const { return m_signal; }
    // This and the next two accessors return null when the page was built without a lid section,
    // so check them before use.
    BrandSwitch *lidStart() const { return m_lidStart; }
    QSpinBox *lidThreshold() const { return m_threshold; }
    QLabel *lidAngle() const { return m_angle; }
    QComboBox *showOn() const { return m_showOn; }
    BrandSwitch *permanent() const { return m_permanent; }

    // The settings window is on screen: the lid reading runs only then.
    void setWindowVisible(bool visible);
    // Reads the list of screens again and refills the picker; the stored choice is not changed.
    void refreshScreens();

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void addAutomaticStart();
    void addSignal();
    void addLid();
    void addDisplay();
    void showPause();
    void showDisplays();
    void runLid();

    SettingsContext &m_context;
    std::unique_ptr<LidPose> m_lid;
    bool m_windowVisible = false;
    BrandSwitch *m_autoStart = nullptr;
    QComboBox *m_idle = nullptr;
    BrandSwitch *m_battery = nullptr;
    QWidget *m_pausedRow = nullptr;
    QLabel *m_pausedLabel = nullptr;
    QPushButton *m_resume = nullptr;
    // Single shot, armed by showPause() only while a pause is running.
    QTimer *m_pauseEnds = nullptr;
    QComboBox *m_signal = nullptr;
    BrandSwitch *m_lidStart = nullptr;
    QSpinBox *m_threshold = nullptr;
    QLabel *m_angle = nullptr;
    QComboBox *m_showOn = nullptr;
    BrandSwitch *m_permanent = nullptr;
};
