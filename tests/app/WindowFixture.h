// A main window with a scripted prompter, a zone of +9:00 and a folder for its files.
#pragma once

#include "ScriptedPrompter.h"
#include "WindowDriver.h"
#include "app/DateTimePicker.h"
#include "app/MainWindow.h"
#include "app/MaskedNumberEdit.h"
#include "viewer/ImageControl.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ridgel::test {

// Index 6 of the zone list is "+9:00", as ZoneComboBoxTest checks.
inline constexpr int ZONE_PLUS_9 = 6;

// `window` is built from a reference to `prompter`, so `prompter` is declared before it and
// outlives it.
class WindowFixture : public ::testing::Test {
protected:
    // Starts every test with +9:00 selected, so the window's times are read in that zone.
    WindowFixture()
    {
        EXPECT_TRUE(dir.isValid());
        zones()->setCurrentIndex(ZONE_PLUS_9);
    }

    // A missing control is recorded as a failure, and null is returned.
    template <class Control> Control* find(const char* name) const
    {
        return control<Control>(window, name);
    }
    QComboBox* zones() const { return find<QComboBox>("cbTZone"); }
    MaskedNumberEdit* mean() const { return find<MaskedNumberEdit>("edMean"); }
    MaskedNumberEdit* exaggeration() const { return find<MaskedNumberEdit>("edMH"); }
    DateTimePicker* start() const { return find<DateTimePicker>("dtpTimeS"); }
    DateTimePicker* end() const { return find<DateTimePicker>("dtpTimeE"); }
    QLabel* pathLabel() const { return find<QLabel>("Label1"); }
    const QImage& chart() const { return find<ImageControl>("imgRidgel")->picture(); }
    bool saveButtonsEnabled() const
    {
        return find<QPushButton>("btnText")->isEnabled()
            && find<QPushButton>("btnPict")->isEnabled();
    }

    QString filePath(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // The open command with the dialog answering `path`.
    void open(const QString& path)
    {
        // The path is queued before the click because the open command asks the prompter for the
        // file name during the click.
        prompter.fileNames.push_back(path);
        find<QPushButton>("btnTrlOpen")->click();
    }
    void create() { find<QPushButton>("btnDraw")->click(); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    TfrmRidgel window { prompter };
};

} // namespace ridgel::test
