// The main window TfrmRidgel: its controls, their start state and the handlers of its commands.
#pragma once

#include "app/Prompter.h"
#include "profile/ProfilePoint.h"
#include "track/RecordSize.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace ridgel {

class DateTimePicker;
class MaskedNumberEdit;
class ImageControl;
class PointerReadout;
class TfrmFull;
struct ReadoutSource;
class ZoneComboBox;

// Every handler reads its controls afresh, calls the core and shows the result; the only
// state carried from one command to the next is the track file, its record size and the
// last profile. All boxes and dialogs go through the prompter.
class TfrmRidgel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRidgel(Prompter& prompter, QWidget* parent = nullptr);
    ~TfrmRidgel() override;

    const QString& trackFileName() const { return TrackFileName; }
    int recordSize() const { return RecordSize; }
    const std::vector<ProfilePoint>& profilePoints() const { return ProfilePoints; }
    // Index of the last point of the profile; 0 while none has been built.
    int lastPointIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a command reports once the normal cursor is back.
    struct Notice {
        enum class Box { Message, Error } box;
        QString text;
    };

    void createControls();
    void placeControls();
    void connectHandlers();
    std::function<void()> guarded(void (TfrmRidgel::*command)());

    void FormCreate();
    void btnExitClick();
    void btnVerClick();
    void edMeanExit(MaskedNumberEdit* field);
    void imgRidgelDblClick();
    void btnTrlOpenClick();
    void btnDrawClick();
    void btnTextClick();
    void btnPictClick();

    int askRecordSize(RecordSizeGuess guess);
    void showTrackPath();
    std::optional<Notice> buildAndDraw(std::int32_t zoneOffsetSeconds);

    Prompter& m_prompter;
    bool m_checkingField = false;
    // Set by a refused field until the event that moved the focus has been handled.
    bool m_swallowPress = false;

    // Controls, each with its name as objectName.
    ImageControl* imgRidgel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnText = nullptr;
    QPushButton* btnPict = nullptr;
    QPushButton* btnVer = nullptr;
    QPushButton* btnTrlOpen = nullptr;
    QPushButton* btnDraw = nullptr;
    DateTimePicker* dtpTimeS = nullptr;
    DateTimePicker* dtpTimeE = nullptr;
    ZoneComboBox* cbTZone = nullptr;
    MaskedNumberEdit* edMean = nullptr;
    MaskedNumberEdit* edMH = nullptr;

    // The dialogs keep the last chosen path for their next opening.
    FileDialogSettings dlgOpen;
    FileDialogSettings dlgSavePicture;
    FileDialogSettings dlgSaveText;

    QPointer<TfrmFull> frmFull;
    // The value under the pointer over imgRidgel, read from the last chart's points.
    PointerReadout* m_readout = nullptr;
    std::shared_ptr<const ReadoutSource> m_readoutSource;

    // State shared by the commands.
    QString TrackFileName; // empty: no file
    std::uint8_t RecordSize = 0; // 0 until recognised, then 16 or 20
    std::vector<ProfilePoint> ProfilePoints;
    float MinAltitude = 0;
    float MaxAltitude = 0;
};

} // namespace ridgel
