#pragma once

#include "UI/Preview/StudioSelection.h"
#include "UI/Settings/SettingsPage.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QTimer;
class QVariantAnimation;
class StudioPreview;
struct SettingsContext;

// The content of the settings window: a sidebar of pages with the idle-start
// status at its foot, and a card with the chosen page. Built afresh at each
// opening of the window, so every opening starts on the page asked for.
class SettingsView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SidebarWidth = 220;
    static constexpr int CardMargin = 8;

    SettingsView(SettingsContext &context, SettingsPage page, QWidget *parent = nullptr);

    // On a wide card the content stays centred and 812 points wide; pages
    // without a preview get wider side margins still.
    struct DetailLayout
    {
        int inset = 0;
        int extra = 0;

        friend bool operator==(const DetailLayout &, const DetailLayout &) = default;
    };
    static DetailLayout detailLayout(int cardWidth, SettingsPage page);

    // Where the live preview stands: beside the form on a wide card, above
    // it on a narrow one, nowhere on pages without it.
    enum class PreviewPlace { None, Beside, Above };
    static PreviewPlace previewPlace(int cardWidth, SettingsPage page);
    static constexpr qreal LaptopBeside = 290;
    static constexpr qreal LaptopAbove = 250;

    SettingsPage page() const { return m_page; }
    void setPage(SettingsPage page);
    // The form of the page showing.
    QWidget *pageWidget() const { return m_pageWidget; }
    template<typename Page>
    Page *pageAs() const
    {
        return qobject_cast<Page *>(m_pageWidget);
    }

    QAbstractButton *rowFor(SettingsPage page) const { return m_rows.value(page); }
    QLabel *pageTitle() const { return m_title; }
    QLabel *pageSubtitle() const { return m_subtitle; }
    QLabel *status() const { return m_status; }
    QAbstractButton *showNow() const { return m_showNow; }
    StudioPreview *preview() const { return m_preview; }
    QLabel *previewCaption() const { return m_caption; }
    const StudioSelection &previewSelection() const { return m_previewSelection; }
    // The page change is still fading in.
    bool isFading() const;
    bool reducesMotion() const;

    // The window is on screen; pages that poll do so only then.
    void setWindowVisible(bool visible);
    bool isWindowVisible() const { return m_windowVisible; }
    void refreshScreens();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSidebar();
    QWidget *buildCard();
    QWidget *makePage(SettingsPage page);
    void showStatus();
    void applyMargins();
    void placeMarker(bool animated);
    void placePreview();
    void fadeIn();

    SettingsContext &m_context;
    SettingsPage m_page;
    bool m_windowVisible = false;
    bool m_onCharger = true;
    QHash<SettingsPage, QAbstractButton *> m_rows;
    QWidget *m_header = nullptr;
    QWidget *m_marker = nullptr;
    QWidget *m_badgeHolder = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_scrolled = false;
    QWidget *m_pageWidget = nullptr;
    QWidget *m_dot = nullptr;
    QLabel *m_status = nullptr;
    QAbstractButton *m_showNow = nullptr;
    QTimer *m_pauseEnds = nullptr;
    // Kept across page changes so the same face stays in the miniature.
    StudioSelection m_previewSelection;
    PreviewPlace m_previewPlace = PreviewPlace::None;
    StudioPreview *m_preview = nullptr;
    QWidget *m_above = nullptr;
    QWidget *m_beside = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_detail = nullptr;
    QVariantAnimation *m_fade = nullptr;
};
