/*
 * Builds a settings page section by section and keeps it in step with the stored defaults.
 * Controls write their keys to Defaults, and its changed signal leads back to showLook,
 * showBackdrop and showNight, which redraw from what is stored rather than from what was clicked.
 * Each add method creates its widgets before the matching show method runs, because the show
 * methods use those pointers unchecked. A photo or video backdrop is stored only once the chooser
 * reports a path, and a theme pack is applied only after it has been read without a problem.
 */
#include "UI/Settings/AppearanceSettings.h"

#include "Core/Clocks/ClockFont.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/FileWrite.h"
#include "Core/Files/BoundedFile.h"
#include "Core/Look/NightMode.h"
#include "Core/Look/Theme.h"
#include "Core/Owl/MascotPlace.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Sky/Sun.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Faces/LookPacks/DeskPack.h"
#include "Faces/Widgets/Time/TimeWidget.h"
#include "UI/Kit/BrandShapes.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/BackdropChooser.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These keys are used both to read and write values and to recognise them in the changed signal,
// so both sides compare the same text.
const QString s_theme = SettingKey::theme;
const QString s_accent = SettingKey::customAccent;
const QString s_typeScale = SettingKey::typeScale;
const QString s_nightMode = SettingKey::nightMode;
const QString s_place = SettingKey::weatherPlace;
constexpr int SliderWidth = 200;
constexpr int SizeSteps = 20; // 0.05 a step
constexpr int BlurSteps = 1;
// The slider counts whole hundredths: its range of 10 to 90 stands for 0.10 to 0.90.
constexpr int DimSteps = 100;

// One palette: "Aa" in its primary colour on its background, its accent as a dot.
class PaletteSwatch final : public QAbstractButton
{
public:
    PaletteSwatch(const Theme &theme, QWidget *parent)
        : QAbstractButton(parent)
        , m_theme(theme)
    {
        // A click flips the checked state by itself, so clicking the chosen swatch would leave it
        // unchecked. The click handler calls showLook to set all swatches from the stored theme
        // again.
        setCheckable(true);
        setFixedSize(40, 28);
        setToolTip(theme.name);
        setAccessibleName(theme.name);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is centred on the path, so a 2 pixel pen reaches 1 pixel outwards. The inset
        // of 1 keeps it from being cut off at the widget's edge.
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(bounds, 6, 6);
        painter.fillPath(shape, m_theme.background.toColor());
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(m_theme.primary.toColor());
        painter.drawText(bounds, Qt::AlignCenter, QStringLiteral("Aa"));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_theme.accent.toColor());
        // In the 40 by 28 swatch the bounds end at 39 and 27, which puts the dot's centre at (32,
        // 20).
        painter.drawEllipse(QPointF(bounds.right() - 7, bounds.bottom() - 7), 3, 3);
        const QColor ring = isChecked() ? Brand::yellow() : palette().color(QPalette::Mid);
        painter.setPen(QPen(ring, isChecked() ? 2 : 1));
        // Without clearing the brush, drawing the outline would fill the whole shape with the
        // accent and cover the text.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        // Inside the chosen ring, so a focused chosen swatch shows both.
        if (Brand::showsFocusRing(*this)) {
            QPainterPath inner;
            inner.addRoundedRect(bounds.adjusted(2, 2, -2, -2), 4, 4);
            QColor focus = palette().color(QPalette::Highlight);
            focus.setAlphaF(0.9f);
            Brand::drawFocusRing(painter, inner, focus);
        }
    }

private:
    Theme m_theme;
};

// Caps the width and hands the slider on as a plain widget, ready for a labelled row.
QWidget *sliderRow(QSlider *slider)
{
    slider->setMaximumWidth(SliderWidth);
    return slider;
}

} // namespace

// The defaults are held by reference and must outlive the page. Without a chooser the page makes
// its own; the reselection may be null and is checked before use.
AppearanceSettings::AppearanceSettings(Defaults &defaults,
                                       BackdropChooser *chooser,
                                       BackdropReselection *reselection,
                                       QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_chooser(chooser ? chooser : new BackdropChooser(this))
    , m_reselection(reselection)
{
    // A chooser that has no parent is adopted, so it is deleted with the page. One that already
    // has a parent stays with its owner.
    if (chooser && !chooser->parent())
        chooser->setParent(this);
    // The layout has to exist first, since each add method appends its section through layout().
    // The order of the calls is the order on the page.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    addLook();
    addBackdrop();
    addTypography();
    addMascot();
    addNight();
    addScreenCare();
    addThemePack();
    // Connected only after all sections are built, because the handlers touch their widgets.
    // Changes made elsewhere, such as by an imported pack, reach the controls this way too.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_theme || key == s_accent)
            showLook();
        if (key == SettingKey::backdrop || key == SettingKey::backdropFile)
            showBackdrop();
        // The night note names the weather place and works out the sun from its coordinates, so a
        // change to a weather key refreshes it as well.
        if (key == s_nightMode || key.startsWith(QLatin1String("weather")))
            showNight();
    });
}

// The result has no leading # and drops the alpha. An invalid colour gives an empty string, which
// setAccent refuses to store, because an empty accent stands for the palette's own.
QString AppearanceSettings::accentHex(const QColor &color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return {};
    const auto channel = [](float value) {
        // A channel of 0.5 gives 127.5, rounds to 128 and prints as 80. The clamp keeps each
        // channel within two hex digits.
        return std::clamp(int(std::round(double(value) * 255.0)), 0, 255);
    };
    return QString::asprintf("%02X%02X%02X",
                             channel(rgb.redF()),
                             channel(rgb.greenF()),
                             channel(rgb.blueF()));
}

// Picks one of three texts. An empty or unparsable accent gets the general note; otherwise the
// accent is tested against the palette's background.
QString AppearanceSettings::accentNote(const QString &themeID, const QString &customAccent)
{
    const Theme &palette = Theme::named(themeID);
    const std::optional<RGB> accent = RGB::fromHex(customAccent);
    if (!accent)
        return tr("Every palette meets WCAG AA for its text. The accent colours the second hand, "
                  "the LEDs and the highlights.");
    // A changed result from readable() means the accent misses the 3:1 contrast and is drawn
    // adjusted. The stored accent itself stays as the user picked it.
    if (accent->readable(palette.background, 3.0) != *accent)
        return tr("Your accent is lightened or darkened on ") + palette.name
               + tr(" until it has 3:1 contrast, so it stays readable.");
    return tr("Your accent reads well on ") + palette.name + QStringLiteral(".");
}

// The moment and the locale come in as arguments, so the text depends on them and the stored
// settings, not on the clock. An empty result means the mode needs no explanation.
QString AppearanceSettings::nightNote(const Defaults &defaults,
                                      const QDateTime &now,
                                      const QLocale &locale)
{
    const std::optional<NightMode> mode = nightModeFromStoredName(defaults.string(s_nightMode));
    // A stored name that is not recognised is treated as Automatic.
    switch (mode.value_or(NightMode::Automatic)) {
    case NightMode::Hours:
        return tr("An end before the start runs past midnight. The same time for both is night "
                  "all day.");
    case NightMode::Off:
    case NightMode::Always:
        return {};
    case NightMode::Automatic:
        break;
    }
    const QString place = defaults.string(s_place);
    if (place.isEmpty())
        return tr("No place is set under Faces › Weather, so night is 9 pm to 6 am.");
    // Asking for noon instead of the current moment gives the same answer at each hour of the
    // date. If that local time is not valid, the current moment stands in.
    const QDateTime noon(now.date(), QTime(12, 0), now.timeZone());
    const Sun::Day day = Sun::day(noon.isValid() ? noon : now,
                                  defaults.doubleValue(SettingKey::weatherLatitude),
                                  defaults.doubleValue(SettingKey::weatherLongitude),
                                  now.timeZone());
    // Near the poles a day can pass without a sunrise or sunset, so the two times are used only
    // for a normal day.
    switch (day.kind) {
    case Sun::Day::Kind::AlwaysUp:
        return tr("In ") + place + tr(" the sun doesn't set today.");
    case Sun::Day::Kind::AlwaysDown:
        return tr("In ") + place + tr(" the sun doesn't rise today.");
    case Sun::Day::Kind::Normal:
        break;
    }
    const auto time = [&](const QDateTime &moment) {
        // Both times are shown in the time zone of the moment passed in.
        return TimeText::shortTime(moment.toTimeZone(now.timeZone()), true, locale);
    };
    return tr("In ") + place + tr(" today: sunrise ") + time(day.sunrise) + tr(", sunset ")
           + time(day.sunset) + QStringLiteral(".");
}

// Relies on m_swatches having the order of Theme::all(), as addLook fills it. An unknown id gives
// null.
QAbstractButton *AppearanceSettings::swatch(const QString &themeID) const
{
    const QList<Theme> &themes = Theme::all();
    for (qsizetype i = 0; i < themes.size(); ++i) {
        if (themes.at(i).id == themeID)
            return m_swatches.value(i);
    }
    return nullptr;
}

void AppearanceSettings::addLook()
{
    auto *section = new FormSection(tr("Look"), this);
    layout()->addWidget(section);
    auto *grid = new QWidget;
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 4, 0, 4);
    gridLayout->setSpacing(8);
    const QList<Theme> &themes = Theme::all();
    for (qsizetype i = 0; i < themes.size(); ++i) {
        auto *swatch = new PaletteSwatch(themes.at(i), grid);
        // The id is copied into the handler, which runs long after the loop has ended.
        const QString id = themes.at(i).id;
        connect(swatch, &QAbstractButton::clicked, this, [this, id] {
            m_defaults.setString(s_theme, id);
            // Called directly so that the checked states are right even when the chosen palette is
            // clicked again and the stored id stays the same.
            showLook();
        });
        // Eight swatches fill a row: the tenth, with i = 9, lands in row 1, column 1.
        gridLayout->addWidget(swatch, int(i / 8), int(i % 8));
        m_swatches.append(swatch);
    }
    QWidget *paletteRow = section->addLabelled(tr("Palette"), grid, QStringLiteral(" "));
    // The second label found in the row becomes the palette's name, which showLook fills in.
    // Changing the labels in this row can make this point to another one, or to null.
    m_paletteName = paletteRow->findChildren<QLabel *>().value(1);

    auto *accent = new QWidget;
    auto *accentLayout = new QHBoxLayout(accent);
    accentLayout->setContentsMargins(0, 0, 0, 0);
    accentLayout->setSpacing(10);
    m_usePalettes = new QPushButton(tr("Use the Palette's"), accent);
    m_accentWell = new QPushButton(accent);
    m_accentWell->setFixedSize(44, 24);
    m_accentWell->setAccessibleName(tr("Accent"));
    accentLayout->addWidget(m_usePalettes);
    accentLayout->addWidget(m_accentWell);
    section->addLabelled(tr("Accent"), accent);
    connect(m_usePalettes, &QPushButton::clicked, this, [this] {
        // Storing an empty accent hands the colour back to the palette; showLook then hides this
        // button.
        m_defaults.setString(s_accent, QString());
    });
    connect(m_accentWell, &QPushButton::clicked, this, [this] {
        const Theme &palette = Theme::named(m_defaults.string(s_theme));
        // The dialog opens on the custom accent if there is a readable one, else on the palette's.
        const RGB current = RGB::fromHex(m_defaults.string(s_accent)).value_or(palette.accent);
        const QColor picked = QColorDialog::getColor(current.toColor(), this, tr("Accent"));
        // Cancelling the dialog gives an invalid colour, and the stored accent stays.
        if (picked.isValid())
            setAccent(picked);
    });
    // Must be set before showLook, which finds the section through this label's parent.
    m_accentNote = section->footnote();
    showLook();
}

void AppearanceSettings::setAccent(const QColor &color)
{
    const QString hex = accentHex(color);
    if (!hex.isEmpty())
        m_defaults.setString(s_accent, hex);
}

// Redraws the swatches, the name, the accent button and the note from the stored theme and accent.
// It writes nothing, so it can answer the changed signal without setting off another.
void AppearanceSettings::showLook()
{
    const QString id = m_defaults.string(s_theme);
    const QString custom = m_defaults.string(s_accent);
    const QList<Theme> &themes = Theme::all();
    for (qsizetype i = 0; i < themes.size(); ++i) {
        // Index i must mean the same theme in both lists, and at() needs an entry for each theme.
        // addLook appends them all before its first call here.
        m_swatches.at(i)->setChecked(themes.at(i).id == id);
        m_swatches.at(i)->update();
    }
    const Theme &palette = Theme::named(id);
    m_paletteName->setText(palette.name);
    m_usePalettes->setVisible(!custom.isEmpty());
    // The button shows the accent as stored, not the version adjusted for contrast; the note below
    // tells the user about that adjustment.
    const QColor accent = RGB::fromHex(custom).value_or(palette.accent).toColor();
    m_accentWell->setStyleSheet(
        QStringLiteral("background-color: %1; border-radius: 4px;").arg(accent.name()));
    FormSection *section = qobject_cast<FormSection *>(m_accentNote->parentWidget());
    if (section)
        section->setFootnote(accentNote(id, custom));
}

void AppearanceSettings::addBackdrop()
{
    auto *section = new FormSection(tr("Backdrop"), this);
    layout()->addWidget(section);
    m_backdrop = section->addPicker(tr("Backdrop"));
    const struct
    {
        Backdrop kind;
        const char *label;
    } options[] = {
        {Backdrop::None, "None"},
        {Backdrop::Aurora, "Breathing Aurora"},
        {Backdrop::Rain, "Rain on Frosted Glass"},
        {Backdrop::Bokeh, "Floating Bokeh Dust"},
        {Backdrop::Mesh, "Liquid Mesh Gradient"},
        {Backdrop::Grain, "Paper & Film Grain"},
        {Backdrop::Photo, "Photo…"},
        {Backdrop::Video, "Silent Video Loop…"},
    };
    // Each item carries the raw value that is stored, so showBackdrop can find the item by its
    // data whatever the language of the label.
    for (const auto &option : options)
        m_backdrop->addItem(tr(option.label), Backdrops::rawValue(option.kind));
    // activated comes only from the user's choice, not from setCurrentIndex, so showBackdrop can
    // move the picker without starting another selection.
    connect(m_backdrop, &QComboBox::activated, this, [this](int index) {
        selectBackdrop(Backdrops::fromRawValue(m_backdrop->itemData(index).toString()), false);
        // The picker shows what is stored until a file has passed its check.
        showBackdrop();
    });

    auto *file = new QWidget;
    auto *fileLayout = new QHBoxLayout(file);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    m_fileName = FormSection::secondaryLabel(QString(), file);
    m_fileName->setWordWrap(false);
    m_choose = new QPushButton(tr("Choose…"), file);
    fileLayout->addWidget(m_fileName);
    fileLayout->addWidget(m_choose);
    m_fileRow = section->addLabelled(tr("Photo"), file);
    // The first label found in the row is its title, kept because showBackdrop switches it between
    // Photo and Video.
    m_fileTitle = m_fileRow->findChild<QLabel *>();
    connect(m_choose, &QPushButton::clicked, this, [this] {
        // Passing true asks for a new file of the current kind even when a fitting one is stored.
        // The button's row is visible only for a photo or a video.
        selectBackdrop(Backdrops::fromRawValue(m_defaults.string(SettingKey::backdrop)), true);
    });

    auto *blur = new QSlider(Qt::Horizontal);
    blur->setRange(0, 40);
    SettingsBinding::bindSlider(*blur, m_defaults, SettingKey::backdropBlur, BlurSteps);
    m_blurRow = section->addLabelled(tr("Blur"), sliderRow(blur));
    auto *dim = new QSlider(Qt::Horizontal);
    dim->setRange(10, 90);
    SettingsBinding::bindSlider(*dim, m_defaults, SettingKey::backdropDim, DimSteps);
    m_dimRow = section->addLabelled(tr("Dim"), sliderRow(dim));
    m_problem = section->addNote(QString());
    m_backdropNote = section->footnote();
    // A problem reported by the chooser changes no stored key, so it needs its own way to refresh
    // the section.
    connect(m_chooser, &BackdropChooser::problemChanged, this, &AppearanceSettings::showBackdrop);
    showBackdrop();
}

// Stores a backdrop that needs no file at once. For a photo or a video it asks the chooser, and
// stores nothing until a path comes back.
void AppearanceSettings::selectBackdrop(Backdrop kind, bool chooseNewFile)
{
    if (kind != Backdrop::Photo && kind != Backdrop::Video) {
        // A file choice still under way is dropped first, so that it cannot replace this newer
        // selection. The stored file path is kept, which lets a later return to Photo or Video use
        // it again.
        m_chooser->cancel();
        m_defaults.setString(SettingKey::backdrop, Backdrops::rawValue(kind));
        return;
    }
    // Both values are noted before the chooser starts, so the callback can tell whether they
    // changed while it was waiting.
    const Backdrop previousKind = Backdrops::fromRawValue(m_defaults.string(SettingKey::backdrop));
    const QString previousFile = m_defaults.string(SettingKey::backdropFile);
    std::optional<QString> reuse;
    if (!chooseNewFile && !previousFile.isEmpty()) {
        // Judges by the file name's extension alone, without reading the file. A stored beach.jpg
        // is reused when Photo is picked, but not for Video; an unknown extension is not reused
        // for either.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(previousFile,
                                                               QMimeDatabase::MatchExtension);
        const QString wanted = kind == Backdrop::Photo ? QStringLiteral("image/")
                                                       : QStringLiteral("video/");
        if (!type.isDefault() && type.name().startsWith(wanted))
            reuse = previousFile;
    }
    m_chooser->choose(kind, reuse, [this, kind, previousKind, previousFile](const QString &path) {
        // Another writer changed the backdrop meanwhile: the newer value stands.
        if (Backdrops::fromRawValue(m_defaults.string(SettingKey::backdrop)) != previousKind
            || m_defaults.string(SettingKey::backdropFile) != previousFile)
            return;
        // The path goes in before the kind. In the other order, a listener told of the new kind
        // would still read the old file, perhaps a video for a photo.
        m_defaults.setString(SettingKey::backdropFile, path);
        m_defaults.setString(SettingKey::backdrop, Backdrops::rawValue(kind));
        // When the same file is picked again both stored values stay equal, so they cannot show
        // that it was chosen anew. The reselection, where there is one, passes that on.
        if (previousKind == kind && path == previousFile && m_reselection)
            m_reselection->post(path);
    });
}

// Shows the stored backdrop, not the one last clicked. After a choice that is cancelled or fails,
// the picker therefore returns to the kind still in use.
void AppearanceSettings::showBackdrop()
{
    const Backdrop kind = Backdrops::fromRawValue(m_defaults.string(SettingKey::backdrop));
    m_backdrop->setCurrentIndex(m_backdrop->findData(Backdrops::rawValue(kind)));
    // The file, blur and dim rows belong only to a photo or a video and are hidden for the other
    // kinds.
    const bool file = kind == Backdrop::Photo || kind == Backdrop::Video;
    m_fileRow->setVisible(file);
    m_blurRow->setVisible(file);
    m_dimRow->setVisible(file);
    m_fileTitle->setText(kind == Backdrop::Video ? tr("Video") : tr("Photo"));
    const QString path = m_defaults.string(SettingKey::backdropFile);
    m_fileName->setText(path.isEmpty() ? tr("None chosen") : QFileInfo(path).fileName());
    const std::optional<QString> &problem = m_chooser->problem();
    m_problem->setText(problem.value_or(QString()));
    // The whole row is hidden, not just its text, so no gap is left while there is no problem.
    FormSection::rowOf(m_problem)->setVisible(problem.has_value());
    auto *section = qobject_cast<FormSection *>(m_backdropNote->parentWidget());
    if (!section)
        return;
    if (Backdrops::isAmbient(kind))
        section->setFootnote(PlatformTexts::ambientFootnote);
    else if (kind == Backdrop::None)
        section->setFootnote(tr("The palette's colour alone."));
    else
        section->setFootnote(tr("Your own picture or a silent loop (.mp4 or .mov), dimmed in the "
                                "palette's colour so the time stays readable. Red and dimmer at "
                                "night."));
}

void AppearanceSettings::addTypography()
{
    auto *section = new FormSection(tr("Typography"), this);
    layout()->addWidget(section);
    m_typeface = section->addPicker(tr("Typeface"));
    // The item's data is the stored name, so the label can be translated without touching the
    // setting.
    for (ClockFont font : allClockFonts())
        m_typeface->addItem(PlatformTexts::typefaceLabel(font), storedName(font));
    SettingsBinding::bindChoice(*m_typeface, m_defaults, SettingKey::clockFont);

    auto *sizeBox = new QWidget;
    auto *sizeLayout = new QHBoxLayout(sizeBox);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    m_size = new QSlider(Qt::Horizontal, sizeBox);
    // With 20 steps to a whole, 16 to 24 stands for a scale of 0.8 to 1.2, shown as 80% to 120%.
    m_size->setRange(16, 24);
    m_size->setMaximumWidth(SliderWidth);
    m_size->setAccessibleName(tr("Size"));
    SettingsBinding::bindSlider(*m_size, m_defaults, s_typeScale, SizeSteps);
    m_sizeValue = FormSection::secondaryLabel(QString(), sizeBox);
    m_sizeValue->setFixedWidth(44);
    m_sizeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeLayout->addWidget(m_size);
    sizeLayout->addWidget(m_sizeValue);
    section->addLabelled(tr("Size"), sizeBox);
    // Reads the stored scale instead of the slider, so the figure also follows a change made
    // elsewhere.
    const auto showSize = [this] {
        const QLocale locale;
        // Rounding matters here: 1.15 times 100 can come out just below 115, and cutting it off
        // would show 114.
        m_sizeValue->setText(locale.toString(qRound(m_defaults.doubleValue(s_typeScale) * 100))
                             + locale.percent());
    };
    showSize();
    connect(&m_defaults, &Defaults::changed, this, [showSize](const QString &key) {
        if (key == s_typeScale)
            showSize();
    });
    section->setFootnote(tr("The typeface is every clock's; the size scales every face. Retro LCD "
                            "draws the digits as a seven-segment display."));
}

void AppearanceSettings::addMascot()
{
    auto *section = new FormSection(tr("Desk mascot"), this);
    layout()->addWidget(section);
    m_owl = section->addPicker(tr("Owl"));
    m_owl->addItem(tr("Off"), rawValue(MascotPlace::Off));
    m_owl->addItem(tr("Bottom right"), rawValue(MascotPlace::BottomTrailing));
    m_owl->addItem(tr("Bottom left"), rawValue(MascotPlace::BottomLeading));
    SettingsBinding::bindChoice(*m_owl, m_defaults, SettingKey::mascot);
    section->setFootnote(
        tr("Velmarch's owl sips coffee while all is quiet, puts on a hard hat while your jobs run, "
           "waves a flag when something needs you, celebrates when it is done and sleeps at night. "
           "Add the Desk Buddy face to see it big, or put it on a widget board."));
}

void AppearanceSettings::addNight()
{
    auto *section = new FormSection(tr("Night"), this);
    layout()->addWidget(section);
    m_nightMode = section->addPicker(tr("Night mode"));
    // The data comes from storedName, the counterpart of the nightModeFromStoredName call that
    // reads the setting back in showNight and nightNote.
    m_nightMode->addItem(tr("Off"), storedName(NightMode::Off));
    m_nightMode->addItem(tr("Sunset to sunrise"), storedName(NightMode::Automatic));
    m_nightMode->addItem(tr("The hours I choose"), storedName(NightMode::Hours));
    m_nightMode->addItem(tr("Always"), storedName(NightMode::Always));
    SettingsBinding::bindChoice(*m_nightMode, m_defaults, s_nightMode);
    m_from = new QTimeEdit;
    m_from->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    SettingsBinding::bindTime(*m_from, m_defaults, SettingKey::nightStart);
    section->addLabelled(tr("From"), m_from);
    m_until = new QTimeEdit;
    m_until->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    SettingsBinding::bindTime(*m_until, m_defaults, SettingKey::nightEnd);
    section->addLabelled(tr("Until"), m_until);
    m_nightNote = section->footnote();
    // Runs last, as it needs both time rows and the footnote to exist.
    showNight();
}

void AppearanceSettings::showNight()
{
    // An unrecognised stored name compares unequal to Hours, so the time rows stay hidden. That
    // agrees with nightNote, which falls back to Automatic.
    const bool hours = nightModeFromStoredName(m_defaults.string(s_nightMode)) == NightMode::Hours;
    FormSection::rowOf(m_from)->setVisible(hours);
    FormSection::rowOf(m_until)->setVisible(hours);
    // The first sentence is shown for all modes. For Off and Always nightNote adds nothing to it.
    if (auto *section = qobject_cast<FormSection *>(m_nightNote->parentWidget()))
        section->setFootnote(tr("Dim red on black, so the screen keeps the room dark. ")
                             + nightNote(m_defaults, QDateTime::currentDateTime(), QLocale()));
}

void AppearanceSettings::addScreenCare()
{
    auto *section = new FormSection(tr("Screen care"), this);
    layout()->addWidget(section);
    m_shift = section->addSwitch(tr("Shift the picture slowly"),
                                 m_defaults,
                                 SettingKey::burnInShift);
    m_displayOff = section->addPicker(tr("Turn the display off after"));
    // Zero is the stored value for never; the other items store their number of hours.
    m_displayOff->addItem(tr("Never"), 0);
    m_displayOff->addItem(tr("1 hour"), 1);
    for (int hours : {2, 4, 8})
        m_displayOff->addItem(tr("%1 hours").arg(hours), hours);
    // The items carry whole numbers, so the binding is told to treat the value as an integer.
    SettingsBinding::bindPicker(*m_displayOff,
                                m_defaults,
                                SettingKey::displayOffHours,
                                Defaults::Type::Integer);
    section->setFootnote(PlatformTexts::screenCareFootnote);
}

void AppearanceSettings::hideEvent(QHideEvent *event)
{
    // Leaving the page abandons a backdrop choice under way.
    m_chooser->cancel();
    QWidget::hideEvent(event);
}

void AppearanceSettings::addThemePack()
{
    auto *section = new FormSection(tr("Theme pack"), this);
    layout()->addWidget(section);
    auto *buttons = new QWidget(section);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_import = new QPushButton(tr("Import…"), buttons);
    m_export = new QPushButton(tr("Export Theme Pack…"), buttons);
    row->addWidget(m_import);
    row->addWidget(m_export);
    section->addRow(buttons);
    m_packMessage = section->addNote(QString());
    // Stays hidden until the first export or import has something to report.
    FormSection::rowOf(m_packMessage)->setVisible(false);
    section->setFootnote(PlatformTexts::themePackFootnote);
    connect(m_import, &QPushButton::clicked, this, &AppearanceSettings::importPack);
    connect(m_export, &QPushButton::clicked, this, &AppearanceSettings::exportPack);

    const QString filter = DeskPack::fileFilter();
    // These are the standard panels. setPackPanels replaces both, so the export and import code
    // goes through m_panels and does not open a dialog itself.
    m_panels.save = [this, filter](const QString &proposed) {
        QString path = QFileDialog::getSaveFileName(this, tr("Export Theme Pack"), proposed, filter);
        // An empty path means cancelled and must stay empty. A name without a suffix gets the
        // pack's extension, while a name that already has some suffix is left as typed.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += u'.' + DeskPack::extension();
        return path;
    };
    m_panels.open = [this, filter] {
        return QFileDialog::getOpenFileName(this, tr("Import Theme Pack"), QString(), filter);
    };
}

void AppearanceSettings::showPackMessage(const QString &text)
{
    m_packMessage->setText(text);
    FormSection::rowOf(m_packMessage)->setVisible(true);
    // The row is made visible before scrolling to it, since a hidden row has no place on the page
    // to scroll to.
    FormSection::bringIntoView(FormSection::rowOf(m_packMessage));
}

// Asks for a path, gathers the pack from the stored settings and writes it. Cancelling ends
// silently; success and failure both end in a message on the page.
void AppearanceSettings::exportPack()
{
    const QString name = Theme::named(m_defaults.string(s_theme)).name;
    // An unset panel function counts as cancelled, as calling an empty std::function would throw.
    const QString path = m_panels.save ? m_panels.save(name + u'.' + DeskPack::extension())
                                       : QString();
    if (path.isEmpty())
        return;
    const QByteArray bytes = DeskPack::gathered(m_defaults).data();
    // Empty data means there is no pack to write, so this stops before an existing file is
    // replaced with nothing.
    if (bytes.isEmpty()) {
        showPackMessage(tr("The theme pack could not be written."));
        return;
    }
    const FileWrite written = FileWrite::write(path, bytes, FileWrite::Existing::Replace);
    if (!written.ok()) {
        showPackMessage(tr("The theme pack could not be written: %1.").arg(written.failed));
        return;
    }
    showPackMessage(tr("Exported %1.").arg(QFileInfo(path).fileName()));
}

void AppearanceSettings::importPack()
{
    // Ends a backdrop choice under way before the panel opens, so its file cannot arrive in the
    // middle of the import. This happens even if the panel is then cancelled.
    m_chooser->cancel();
    const QString path = m_panels.open ? m_panels.open() : QString();
    if (path.isEmpty())
        return;
    importPackFrom(path);
}

void AppearanceSettings::importPackFrom(const QString &path)
{
    // The read is limited to MaxBytes, so an oversized file ends as a failure and is not parsed.
    const BoundedFile::Read bytes = BoundedFile::read(path, DeskPack::MaxBytes);
    // Starts out as a problem. A failure that matches neither case below therefore still ends in a
    // message and never reaches apply.
    DeskPack::ReadResult read = DeskPack::Problem{};
    if (const QByteArray *data = std::get_if<QByteArray>(&bytes)) {
        read = DeskPack::read(*data);
    } else {
        const BoundedFile::Failure failure = std::get<BoundedFile::Failure>(bytes);
        if (failure.problem == BoundedFile::Problem::TooLarge)
            read = DeskPack::Problem{DeskPack::Problem::Kind::TooLarge};
        else if (failure.problem == BoundedFile::Problem::Unreadable)
            read = DeskPack::Problem{DeskPack::Problem::Kind::File, 0, failure.errorText()};
    }
    // No setting has been written up to this point, so a pack that cannot be read leaves the
    // current look as it was.
    if (const auto *problem = std::get_if<DeskPack::Problem>(&read)) {
        showPackMessage(problem->description());
        return;
    }
    const QString summary = std::get<DeskPack>(read).apply(m_defaults);
    // The list is read again only after apply has written the settings; read earlier, it would
    // bring back the old faces. Without a face list set, this step is skipped.
    if (m_faces)
        m_faces->setList(FaceList::read(m_defaults));
    showPackMessage(tr("Imported: %1").arg(summary));
}
