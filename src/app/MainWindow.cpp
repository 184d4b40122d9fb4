// The main window: its design at 120 ppi scaled to the screen, and the handlers of its commands.
#include "app/MainWindow.h"

#include "app/DateTimePicker.h"
#include "app/Icons.h"
#include "app/MaskedNumberEdit.h"
#include "app/ZoneComboBox.h"
#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "export/PngWriter.h"
#include "export/SafeSave.h"
#include "export/TextExport.h"
#include "profile/FieldValue.h"
#include "profile/ProfileBuilder.h"
#include "profile/ProfileTotals.h"
#include "track/PathShortener.h"
#include "track/SerialDateTime.h"
#include "track/TimeZones.h"
#include "track/TrackOpen.h"
#include "track/TrlFormat.h"
#include "viewer/FullViewer.h"
#include "viewer/ImageControl.h"
#include "viewer/PointerReadout.h"
#include "viewer/WaitCursor.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

namespace ridgel {

namespace {

// The window is designed at 120 ppi, where its font's text is 16 pixels high.
constexpr int DESIGN_DPI = 120;
constexpr int DESIGN_TEXT_HEIGHT = 16;
constexpr int WINDOW_FONT_PX = 13;
constexpr int CENTURY_FONT_PX = 15;
constexpr int CLIENT_WIDTH = 439;
constexpr int CLIENT_HEIGHT = 282;

constexpr int MEAN_POSITIONS = 4;
constexpr int EXAGGERATION_POSITIONS = 3;

// value * numerator / denominator, rounded half up (all values here are positive).
int mulDiv(int value, int numerator, int denominator)
{
    return (2 * value * numerator + denominator) / (2 * denominator);
}

QString pickerFormat() { return QStringLiteral("yyyy/MM/dd HH:mm:ss"); }

QString trackPlaceholder() { return QStringLiteral("対象ｔｒｌファイル"); }

QString pickerHint() { return QStringLiteral("日付は変更できません"); }

QString notWholeNumberMessage() { return QStringLiteral("半角で整数を入力してください。"); }

QString zoneNotSelectedMessage()
{
    return QStringLiteral("タイムゾーンを一覧から選択してください。");
}

QString versionText()
{
    return QStringLiteral("Ridgel\n"
                          "By the Ridgel developers\n"
                          "           Ver 0.98\n"
                          "Copyright (C) 2026/12 the Ridgel developers");
}

// The trl type first, as it always was, then every log Ridgel reads, each format, all files.
QString openDialogFilter()
{
    return QStringLiteral("trlファイル (*.trl);;"
                          "GPSログ (*.trl *.gpx *.gpx.gz *.tcx *.tcx.gz *.fit *.fit.gz *.nmea "
                          "*.nmea.gz *.nma *.nma.gz *.igc *.igc.gz);;"
                          "GPXファイル (*.gpx *.gpx.gz);;"
                          "TCXファイル (*.tcx *.tcx.gz);;"
                          "FITファイル (*.fit *.fit.gz);;"
                          "NMEAファイル (*.nmea *.nmea.gz *.nma *.nma.gz);;"
                          "IGCファイル (*.igc *.igc.gz);;"
                          "すべてのファイル (*)");
}

} // namespace

TfrmRidgel::TfrmRidgel(Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmRidgel"));
    setWindowTitle(QStringLiteral("断面図の作成"));
    setWindowIcon(programIcon());
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);

    dlgOpen.filter = openDialogFilter();
    dlgSavePicture.filter = QStringLiteral("Portable Network Graphics (*.png)");
    dlgSavePicture.defaultSuffix = QStringLiteral("png");
    dlgSaveText.filter = QStringLiteral("テキストファイル (*.txt *.csv)");
    dlgSaveText.defaultSuffix = QStringLiteral("txt");

    createControls();
    placeControls();
    connectHandlers();
    createShortcuts();
    // A trl file dropped anywhere but on the numeric fields opens like a chosen one.
    setAcceptDrops(true);
    FormCreate();
}

TfrmRidgel::~TfrmRidgel() = default;

int TfrmRidgel::lastPointIndex() const
{
    return ProfilePoints.empty() ? 0 : static_cast<int>(ProfilePoints.size()) - 1;
}

void TfrmRidgel::createControls()
{
    imgRidgel = new ImageControl(this);
    imgRidgel->setObjectName(QStringLiteral("imgRidgel"));
    m_readout = new PointerReadout(imgRidgel, TotalsBox::Hidden);

    const auto label = [this](const char* name, const QString& text) {
        auto* created = new QLabel(text, this);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };
    Label1 = label("Label1", trackPlaceholder());
    Label2 = label("Label2", QStringLiteral("平均化最大時間"));
    Label3 = label("Label3", QStringLiteral("作図開始時間"));
    Label4 = label("Label4", QStringLiteral("作図終了時間"));
    Label5 = label("Label5", QStringLiteral("タイムゾーン"));
    Label6 = label("Label6", QStringLiteral("秒"));
    Label7 = label("Label7", QStringLiteral("高度倍率"));
    Label8 = label("Label8", QStringLiteral("倍"));
    Label3->setWordWrap(true);
    Label4->setWordWrap(true);

    const auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* created = new QPushButton(text, this);
        created->setObjectName(QString::fromLatin1(name));
        created->setToolTip(hint);
        // Enter presses the focused button, as Space does.
        created->setAutoDefault(true);
        return created;
    };
    btnExit = button("btnExit", QString(), QStringLiteral("終了"));
    btnText = button("btnText", QString(), QStringLiteral("テキストを保存"));
    btnPict = button("btnPict", QString(), QStringLiteral("図を保存"));
    btnVer = button("btnVer", QString(), QStringLiteral("バージョン情報"));
    btnTrlOpen = button(
        "btnTrlOpen", QStringLiteral("対象ファイル"), QStringLiteral("ｔｒｌファイルを指定します"));
    btnDraw = button("btnDraw", QStringLiteral("作成"), QString());
    btnText->setEnabled(false);
    btnPict->setEnabled(false);

    dtpTimeS = new DateTimePicker(this);
    dtpTimeS->setObjectName(QStringLiteral("dtpTimeS"));
    dtpTimeS->setDateTimeValue(QDateTime(QDate(2013, 9, 2), QTime(21, 2, 4), Qt::UTC));
    dtpTimeE = new DateTimePicker(this);
    dtpTimeE->setObjectName(QStringLiteral("dtpTimeE"));
    dtpTimeE->setDateTimeValue(QDateTime(QDate(2013, 9, 2), QTime(21, 4, 56), Qt::UTC));

    cbTZone = new ZoneComboBox(this);
    cbTZone->setObjectName(QStringLiteral("cbTZone"));

    edMean = new MaskedNumberEdit(MEAN_POSITIONS, this);
    edMean->setObjectName(QStringLiteral("edMean"));
    edMean->writeValue(QStringLiteral("0001"));
    edMH = new MaskedNumberEdit(EXAGGERATION_POSITIONS, this);
    edMH->setObjectName(QStringLiteral("edMH"));
    edMH->writeValue(QStringLiteral("001"));

    QWidget* const tabOrder[] = { btnExit, btnText, btnPict, btnVer, btnTrlOpen, btnDraw, dtpTimeS,
        dtpTimeE, cbTZone, edMean, edMH };
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // The first control of the tab order takes the focus when the window first activates.
    btnExit->setFocus();
}

// The window font is scaled by the screen's resolution; every position, size and control font
// then by how much taller its text came out than at design time.
void TfrmRidgel::placeControls()
{
    QFont windowFont;
    windowFont.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP") });
    windowFont.setPixelSize(mulDiv(WINDOW_FONT_PX, logicalDpiY(), DESIGN_DPI));
    setFont(windowFont);
    const int textHeight = QFontMetrics(windowFont).height();
    const auto scaled
        = [textHeight](int designPx) { return mulDiv(designPx, textHeight, DESIGN_TEXT_HEIGHT); };
    const auto place = [&scaled](QWidget* control, int left, int top, int width, int height) {
        control->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    };
    const auto placeLabel = [&scaled](QLabel* label, int left, int top) {
        // These labels size themselves to their text.
        label->move(scaled(left), scaled(top));
        label->adjustSize();
    };

    QFont century;
    century.setFamilies(
        { QStringLiteral("Century"), QStringLiteral("C059"), QStringLiteral("Noto Serif CJK JP") });
    century.setPixelSize(scaled(CENTURY_FONT_PX));
    for (QWidget* control :
        std::initializer_list<QWidget*> { dtpTimeS, dtpTimeE, cbTZone, edMean, edMH })
        control->setFont(century);

    resize(scaled(CLIENT_WIDTH), scaled(CLIENT_HEIGHT));
    place(imgRidgel, 8, 8, 421, 154);
    placeLabel(Label1, 4, 262);
    placeLabel(Label2, 158, 174);
    place(Label3, 4, 200, 45, 32);
    place(Label4, 223, 200, 45, 32);
    placeLabel(Label5, 5, 174);
    placeLabel(Label6, 305, 173);
    placeLabel(Label7, 330, 173);
    placeLabel(Label8, 420, 173);
    place(btnExit, 404, 238, 25, 25);
    place(btnText, 310, 238, 25, 25);
    place(btnPict, 267, 238, 25, 25);
    place(btnVer, 359, 238, 25, 25);
    place(btnTrlOpen, 16, 238, 82, 21);
    place(btnDraw, 203, 238, 41, 25);
    place(dtpTimeS, 53, 202, 161, 26);
    place(dtpTimeE, 271, 202, 161, 26);
    place(cbTZone, 76, 169, 74, 26);
    place(edMean, 265, 169, 39, 26);
    place(edMH, 391, 170, 29, 23);

    const auto setPicture = [&scaled](QPushButton* target, QPixmap (*draw)(QSize), QSize design) {
        const QSize size(scaled(design.width()), scaled(design.height()));
        target->setIcon(QIcon(draw(size)));
        target->setIconSize(size);
    };
    setPicture(btnExit, exitPicture, EXIT_PICTURE_SIZE);
    setPicture(btnText, diskPicture, DISK_PICTURE_SIZE);
    setPicture(btnPict, walkerPicture, WALKER_PICTURE_SIZE);
    setPicture(btnVer, infoPicture, INFO_PICTURE_SIZE);
}

void TfrmRidgel::connectHandlers()
{
    connect(btnExit, &QPushButton::clicked, this, &TfrmRidgel::btnExitClick);
    connect(btnVer, &QPushButton::clicked, this, &TfrmRidgel::btnVerClick);
    connect(btnTrlOpen, &QPushButton::clicked, this, guarded(&TfrmRidgel::btnTrlOpenClick));
    connect(btnDraw, &QPushButton::clicked, this, guarded(&TfrmRidgel::btnDrawClick));
    connect(btnText, &QPushButton::clicked, this, guarded(&TfrmRidgel::btnTextClick));
    connect(btnPict, &QPushButton::clicked, this, guarded(&TfrmRidgel::btnPictClick));
    connect(imgRidgel, &ImageControl::doubleClicked, this,
        guarded(&TfrmRidgel::imgRidgelDblClick));
    connect(edMean, &MaskedNumberEdit::left, this, [this] { edMeanExit(edMean); });
    connect(edMH, &MaskedNumberEdit::left, this, [this] { edMeanExit(edMH); });
    // A click that tried to take the focus from a refused field must not go on to act.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Keys beside the buttons, changing no caption or hint. A shortcut clicks its button, so it
// does nothing while the button is disabled.
void TfrmRidgel::createShortcuts()
{
    const auto bind = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    const auto click = [](QPushButton* button) { return [button] { button->click(); }; };
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), click(btnTrlOpen));
    bind(QKeySequence(Qt::CTRL | Qt::Key_R), click(btnDraw));
    bind(QKeySequence(Qt::Key_F5), click(btnDraw));
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), click(btnText));
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), click(btnPict));
    bind(QKeySequence(Qt::CTRL | Qt::Key_Q), click(btnExit));
    // The chart has no button: its double click opens the viewer, and so do these keys.
    bind(QKeySequence(Qt::Key_F11), guarded(&TfrmRidgel::imgRidgelDblClick));
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), guarded(&TfrmRidgel::imgRidgelDblClick));
}

std::function<void()> TfrmRidgel::guarded(void (TfrmRidgel::*command)())
{
    // A log too large for the memory ends the command with a message instead of the
    // program; the window goes on with the state the command had reached, and a save that
    // was under way leaves the old file as it was.
    return [this, command] {
        try {
            (this->*command)();
        } catch (const std::bad_alloc&) {
            m_prompter.showMessage(this, outOfMemoryMessage());
        }
    };
}

void TfrmRidgel::FormCreate()
{
    dtpTimeS->setDisplayFormat(pickerFormat());
    dtpTimeE->setDisplayFormat(pickerFormat());
    cbTZone->setCurrentIndex(zoneIndexForStandardBias(systemStandardBiasMinutes()));
    dlgSavePicture.defaultSuffix = QStringLiteral("png");
}

void TfrmRidgel::btnExitClick() { close(); }

void TfrmRidgel::btnVerClick() { m_prompter.showMessage(this, versionText()); }

// Runs while the focus is moving away from the field, so a refused field gets it back before
// the control that was to take it sees the key or click that moved it. Focus changes made by
// the check itself (putting the focus back) are no leaving.
void TfrmRidgel::edMeanExit(MaskedNumberEdit* field)
{
    if (m_checkingField)
        return;
    const QScopedValueRollback<bool> checking(m_checkingField, true);
    if (parseFieldInteger(field->value()))
        return;
    m_prompter.showMessage(this, notWholeNumberMessage());
    field->setFocus(Qt::OtherFocusReason);
    // The press that moved the focus is still on its way to its control; it is dropped
    // there, and the flag is cleared once that event has been handled.
    m_swallowPress = true;
    QTimer::singleShot(0, this, [this] { m_swallowPress = false; });
}

bool TfrmRidgel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_swallowPress
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)) {
        m_swallowPress = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRidgel::imgRidgelDblClick()
{
    {
        const WaitCursor wait;
        frmFull = new TfrmFull(this, imgRidgel->picture());
        attachReadout(frmFull, m_readoutSource);
    }
    // The viewer deletes itself when it closes; its result is not used.
    frmFull->exec();
}

namespace {

    // The first local file among the dropped ones; empty when there is none.
    QString firstDroppedFile(const QMimeData* data)
    {
        if (data == nullptr)
            return {};
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                return url.toLocalFile();
        }
        return {};
    }

    // The numeric fields take digits from the keys only; a drop over them stays refused even
    // though the window behind them accepts files.
    bool overNumericField(const QWidget* window, QPoint position)
    {
        for (const QWidget* child = window->childAt(position); child;
             child = child->parentWidget()) {
            if (qobject_cast<const MaskedNumberEdit*>(child))
                return true;
        }
        return false;
    }

} // namespace

void TfrmRidgel::dragEnterEvent(QDragEnterEvent* event)
{
    if (!firstDroppedFile(event->mimeData()).isEmpty()
        && !overNumericField(this, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmRidgel::dragMoveEvent(QDragMoveEvent* event)
{
    if (!firstDroppedFile(event->mimeData()).isEmpty()
        && !overNumericField(this, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmRidgel::dropEvent(QDropEvent* event)
{
    const QString path = firstDroppedFile(event->mimeData());
    if (path.isEmpty() || overNumericField(this, event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag source waits for the drop to finish; the boxes of the open command come after.
    QTimer::singleShot(0, this, [this, path] { openTrackFile(path); });
}

void TfrmRidgel::openTrackFile(const QString& path)
{
    if (cbTZone->currentIndex() == NO_ZONE) {
        m_prompter.showMessage(this, zoneNotSelectedMessage());
        return;
    }
    // Guarded as the open button is.
    try {
        openChosenFile(path);
    } catch (const std::bad_alloc&) {
        m_prompter.showMessage(this, outOfMemoryMessage());
    }
}

void TfrmRidgel::btnTrlOpenClick()
{
    if (cbTZone->currentIndex() == NO_ZONE) {
        m_prompter.showMessage(this, zoneNotSelectedMessage());
        return;
    }
    const QString path = m_prompter.openFileName(this, dlgOpen);
    if (path.isEmpty())
        return;
    openChosenFile(path);
}

void TfrmRidgel::openChosenFile(const QString& path)
{
    const int zone = cbTZone->currentIndex();
    dlgOpen.selectedPath = path;
    TrackFileName = path;

    const OpenedTrack opened
        = openTrack(path, [this](RecordSizeGuess guess) { return askRecordSize(guess); });
    switch (opened.status) {
    case OpenStatus::NotFound:
        m_prompter.showMessage(this, opened.message);
        return;
    case OpenStatus::OpenFailed:
        RecordSize = 0;
        showTrackPath();
        m_prompter.showError(this, opened.message);
        return;
    case OpenStatus::Unreadable:
        // As after a file that cannot be opened, but the reason is the content: a plain box.
        RecordSize = 0;
        showTrackPath();
        m_prompter.showMessage(this, opened.message);
        return;
    case OpenStatus::Abandoned:
        TrackFileName.clear();
        RecordSize = 0;
        showTrackPath();
        return;
    case OpenStatus::Opened:
        break;
    }

    RecordSize = static_cast<std::uint8_t>(opened.recordSize);
    const TrackSummary& summary = opened.summary;
    edMean->writeValue(QString::number(summary.proposedMean));
    edMH->writeValue(QStringLiteral("1"));
    if (summary.hasFewRecords())
        m_prompter.showMessage(this, fewRecordsMessage());
    const std::int32_t offset = ZoneOffsetSeconds(zone);
    dtpTimeS->setSerialValue(serialFromSeconds(localSeconds(summary.firstTime, offset)));
    dtpTimeE->setSerialValue(serialFromSeconds(localSeconds(summary.lastTime, offset)));
    dtpTimeS->setToolTip(pickerHint());
    dtpTimeE->setToolTip(pickerHint());
    showTrackPath();
    // A log read in part (a FIT file cut short or failing its CRC) says so once it is open.
    for (const QString& warning : opened.warnings)
        m_prompter.showMessage(this, warning);
}

int TfrmRidgel::askRecordSize(RecordSizeGuess guess)
{
    ConfirmAnswer defaultButton = ConfirmAnswer::Abort;
    if (guess == RecordSizeGuess::AskDefaultNo)
        defaultButton = ConfirmAnswer::No;
    else if (guess == RecordSizeGuess::AskDefaultYes)
        defaultButton = ConfirmAnswer::Yes;
    switch (m_prompter.confirm(this, recordSizeQuestionText(), defaultButton)) {
    case ConfirmAnswer::Yes:
        return TRL20_RECORD_SIZE;
    case ConfirmAnswer::No:
        return TRL16_RECORD_SIZE;
    case ConfirmAnswer::Abort:
    case ConfirmAnswer::Cancel:
        break;
    }
    return 0;
}

// The label sizes itself to its text, so the width its text has now is the room for the next.
void TfrmRidgel::showTrackPath()
{
    if (TrackFileName.isEmpty()) {
        Label1->setText(trackPlaceholder());
    } else {
        const QFontMetrics metrics(font());
        const int limit = metrics.horizontalAdvance(Label1->text());
        Label1->setText(shortenPath(TrackFileName, limit,
            [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }));
    }
    Label1->adjustSize();
}

void TfrmRidgel::btnDrawClick()
{
    if (TrackFileName.isEmpty())
        return;
    const int zone = cbTZone->currentIndex();
    if (zone == NO_ZONE) {
        m_prompter.showMessage(this, zoneNotSelectedMessage());
        return;
    }
    std::optional<Notice> notice;
    {
        const WaitCursor wait;
        notice = buildAndDraw(ZoneOffsetSeconds(zone));
    }
    if (notice) {
        if (notice->box == Notice::Box::Error)
            m_prompter.showError(this, notice->text);
        else
            m_prompter.showMessage(this, notice->text);
        return;
    }
    btnText->setEnabled(true);
    btnPict->setEnabled(true);
}

// Nothing of the window or the shared state changes unless the chart could be drawn.
std::optional<TfrmRidgel::Notice> TfrmRidgel::buildAndDraw(std::int32_t zoneOffsetSeconds)
{
    ProfileSettings settings;
    settings.windowStart = utcWindowLimit(dtpTimeS->serialValue(), zoneOffsetSeconds);
    settings.windowEnd = utcWindowLimit(dtpTimeE->serialValue(), zoneOffsetSeconds);
    settings.zoneOffsetSeconds = zoneOffsetSeconds;

    const QString meanText = edMean->value();
    const std::optional<std::int32_t> mean = parseFieldInteger(meanText);
    if (!mean)
        return Notice { Notice::Box::Error, notIntegerMessage(meanText) };
    const QString exaggerationText = edMH->value();
    const std::optional<std::int32_t> exaggeration = parseFieldInteger(exaggerationText);
    if (!exaggeration)
        return Notice { Notice::Box::Error, notIntegerMessage(exaggerationText) };
    // The fields hold at most four digits, so both fit in 16 bits.
    settings.averagingLimit = static_cast<std::int16_t>(*mean + 1);

    BuildResult built = buildProfile(TrackFileName, RecordSize, settings);
    switch (built.status) {
    case BuildStatus::OpenFailed:
        return Notice { Notice::Box::Error, built.message };
    case BuildStatus::TooFewRecords:
    case BuildStatus::NoPoints:
    case BuildStatus::Unreadable:
        return Notice { Notice::Box::Message, built.message };
    case BuildStatus::Built:
        break;
    }

    Profile& profile = built.profile;
    const std::optional<ChartLayout> layout = layoutChart(ChartInput { profile.points,
        profile.minAltitude, profile.maxAltitude, static_cast<std::int16_t>(*exaggeration) });
    if (!layout)
        return Notice { Notice::Box::Message, undrawableMessage() };

    imgRidgel->setPicture(renderChart(*layout));
    ProfilePoints = std::move(profile.points);
    MinAltitude = profile.minAltitude;
    MaxAltitude = profile.maxAltitude;
    m_readoutSource = std::make_shared<const ReadoutSource>(
        ReadoutSource { ProfilePoints, *layout, computeTotals(ProfilePoints) });
    m_readout->setSource(m_readoutSource);
    edMH->writeValue(QString::number(layout->proposedExaggeration));
    return std::nullopt;
}

void TfrmRidgel::btnTextClick()
{
    if (lastPointIndex() < 1) {
        m_prompter.showMessage(this, tooFewPointsMessage());
        return;
    }
    const QString chosen = m_prompter.saveFileName(this, dlgSaveText);
    if (chosen.isEmpty())
        return;
    const QString path = withDefaultSuffix(chosen, dlgSaveText.defaultSuffix);
    dlgSaveText.selectedPath = path;
    const QByteArray text = profileText(ProfilePoints);
    const std::optional<QString> failure
        = saveFile(path, [&text](QIODevice& device) { return writeAll(device, text); });
    if (failure)
        m_prompter.showError(this, *failure);
}

void TfrmRidgel::btnPictClick()
{
    const QString chosen = m_prompter.saveFileName(this, dlgSavePicture);
    if (chosen.isEmpty())
        return;
    const QString path = withDefaultSuffix(chosen, dlgSavePicture.defaultSuffix);
    dlgSavePicture.selectedPath = path;
    const QImage picture = imgRidgel->picture();
    const std::optional<QString> failure
        = saveFile(path, [&picture](QIODevice& device) { return writePng(picture, device); });
    if (failure)
        m_prompter.showError(this, *failure);
}

} // namespace ridgel
