// The main window at start, its version box, its zone choice and the check of its fields.
#include "app/MainWindow.h"

#include "ScriptedPrompter.h"
#include "WindowDriver.h"
#include "app/DateTimePicker.h"
#include "app/MaskedNumberEdit.h"
#include "viewer/ImageControl.h"
#include "app/ZoneComboBox.h"
#include "track/TimeZones.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace ridgel {
namespace {

using test::control;
using test::ScriptedPrompter;
using test::Shown;

// Exercises TfrmRidgel built around a ScriptedPrompter, which records messages and dialogs for the
// checks. The checks cover the texts, hints, icons, geometry, fonts, tab order and enabled state
// of the controls at start. They also cover the version box, the exit button, the time-zone entry
// chosen from TZ, and the whole-number check made when focus leaves edMean or edMH. find looks a
// control up by object name in the window. Focus tests call showActive first, and settle after
// each key or focus change so that queued events are handled before the checks.
class MainWindowTest : public ::testing::Test {
protected:
    ScriptedPrompter prompter;
    TfrmRidgel window { prompter };

    template <class Control> Control* find(const char* name) const
    {
        return control<Control>(window, name);
    }
};

struct ControlText {
    const char* name;
    // Empty for the picture buttons, whose face is their icon.
    const char* text;
    const char* hint;
};

// What each control shows at start, and the hint the mouse brings up over it.
constexpr ControlText START_TEXTS[] = {
    { "Label1", "対象ｔｒｌファイル", "" },
    { "Label2", "平均化最大時間", "" },
    { "Label3", "作図開始時間", "" },
    { "Label4", "作図終了時間", "" },
    { "Label5", "タイムゾーン", "" },
    { "Label6", "秒", "" },
    { "Label7", "高度倍率", "" },
    { "Label8", "倍", "" },
    { "btnExit", "", "終了" },
    { "btnText", "", "テキストを保存" },
    { "btnPict", "", "図を保存" },
    { "btnVer", "", "バージョン情報" },
    { "btnTrlOpen", "対象ファイル", "ｔｒｌファイルを指定します" },
    { "btnDraw", "作成", "" },
    { "dtpTimeS", "2013/09/02 21:02:04", "" },
    { "dtpTimeE", "2013/09/02 21:04:56", "" },
    { "edMean", "0001", "" },
    { "edMH", "001", "" },
};

// Reads the visible text by trying each widget kind in turn; QAbstractSpinBox covers the date
// pickers, which are QDateTimeEdit.
QString shownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->text();
    // Any other kind of widget fails the test instead of being compared against an empty text.
    ADD_FAILURE() << "no text for " << widget->objectName().toStdString();
    return {};
}

TEST_F(MainWindowTest, StartsWithTheDesignTextsAndHints)
{
    EXPECT_EQ(window.objectName(), QStringLiteral("frmRidgel"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("断面図の作成"));
    for (const ControlText& expected : START_TEXTS) {
        SCOPED_TRACE(expected.name);
        const QWidget* widget = find<QWidget>(expected.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(shownText(widget), QString::fromUtf8(expected.text));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(expected.hint));
    }
}

TEST_F(MainWindowTest, StartsWithTheSaveButtonsDisabledAndNothingElse)
{
    // Only direct children are checked, so the inner parts of a composite control are not held to
    // the rule.
    for (const QWidget* widget :
        window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool saveButton = widget->objectName() == QLatin1String("btnText")
            || widget->objectName() == QLatin1String("btnPict");
        EXPECT_EQ(widget->isEnabled(), !saveButton) << widget->objectName().toStdString();
    }
    EXPECT_TRUE(find<ImageControl>("imgRidgel")->picture().isNull());
    EXPECT_TRUE(window.trackFileName().isEmpty());
    EXPECT_EQ(window.recordSize(), 0);
    EXPECT_TRUE(window.profilePoints().empty());
    // lastPointIndex is 0 before anything is drawn.
    EXPECT_EQ(window.lastPointIndex(), 0);
}

TEST_F(MainWindowTest, EveryPictureButtonHasItsPicture)
{
    for (const char* name : { "btnExit", "btnText", "btnPict", "btnVer" }) {
        const auto* button = find<QPushButton>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << name;
        // The disabled look is drawn from the same picture.
        EXPECT_FALSE(button->icon().pixmap(button->iconSize(), QIcon::Disabled).isNull()) << name;
    }
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(MainWindowTest, TheFocusStartsOnExitAndTabFollowsTheDesignOrder)
{
    // The window must really be active before focus can be tested; the first focus has to be
    // btnExit.
    ASSERT_TRUE(test::showActive(window));
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("btnExit"));

    // The disabled save buttons are passed over.
    const char* const order[] = { "btnVer", "btnTrlOpen", "btnDraw", "dtpTimeS", "dtpTimeE",
        "cbTZone", "edMean", "edMH", "btnExit" };
    for (const char* name : order) {
        test::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        test::settle();
        const QWidget* expected = find<QWidget>(name);
        const QWidget* focused = QApplication::focusWidget();
        // Focus may land on an inner child of a composite control, such as the line edit inside a
        // spin box, so a descendant also counts.
        EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused))
            << "expected " << name << ", focus on "
            << (focused ? focused->objectName().toStdString() : std::string("nothing"));
    }
    // Tabbing past edMean and edMH with their start values must raise no refusal.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(MainWindowTest, EnterOnTheFocusedExitButtonClosesTheWindow)
{
    ASSERT_TRUE(test::showActive(window));
    // Return on the focused exit button must act as a click on it.
    test::pressKey(QApplication::focusWidget(), Qt::Key_Return);
    test::settle();
    EXPECT_FALSE(window.isVisible());
}

struct DesignRect {
    const char* name;
    int left, top, width, height;
};

constexpr DesignRect FIXED_CONTROLS[] = {
    { "imgRidgel", 8, 8, 421, 154 },
    { "Label3", 4, 200, 45, 32 },
    { "Label4", 223, 200, 45, 32 },
    { "btnExit", 404, 238, 25, 25 },
    { "btnText", 310, 238, 25, 25 },
    { "btnPict", 267, 238, 25, 25 },
    { "btnVer", 359, 238, 25, 25 },
    { "btnTrlOpen", 16, 238, 82, 21 },
    { "btnDraw", 203, 238, 41, 25 },
    { "dtpTimeS", 53, 202, 161, 26 },
    { "dtpTimeE", 271, 202, 161, 26 },
    { "cbTZone", 76, 169, 74, 26 },
    { "edMean", 265, 169, 39, 26 },
    { "edMH", 391, 170, 29, 23 },
};

// Labels that size themselves: only their corner is placed.
constexpr DesignRect SELF_SIZING_LABELS[] = {
    { "Label1", 4, 262, 0, 0 },
    { "Label2", 158, 174, 0, 0 },
    { "Label5", 5, 174, 0, 0 },
    { "Label6", 305, 173, 0, 0 },
    { "Label7", 330, 173, 0, 0 },
    { "Label8", 420, 173, 0, 0 },
};

TEST_F(MainWindowTest, PlacesEveryControlAtItsDesignPositionScaledByTheTextHeight)
{
    // The window font follows the screen resolution; the rest follows that font's height.
    const int expectedFontPx = qRound(13.0 * window.logicalDpiY() / 120.0);
    EXPECT_EQ(window.font().pixelSize(), expectedFontPx);
    EXPECT_EQ(window.font().families().value(0), QStringLiteral("Tahoma"));
    // The design positions assume a text height of 16 px. A font 20 px high gives a ratio of 1.25,
    // and the 421-wide picture then becomes qRound(526.25) = 526.
    const double ratio = QFontMetrics(window.font()).height() / 16.0;
    const auto scaled = [ratio](int v) { return qRound(v * ratio); };

    EXPECT_EQ(window.size(), QSize(scaled(439), scaled(282)));
    for (const DesignRect& r : FIXED_CONTROLS) {
        EXPECT_EQ(find<QWidget>(r.name)->geometry(),
            QRect(scaled(r.left), scaled(r.top), scaled(r.width), scaled(r.height)))
            << r.name;
    }
    for (const DesignRect& r : SELF_SIZING_LABELS) {
        const auto* label = find<QLabel>(r.name);
        EXPECT_EQ(label->pos(), QPoint(scaled(r.left), scaled(r.top))) << r.name;
        // Only the corner is fixed; the width just has to hold the whole text.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << r.name;
    }
    for (const char* name : { "dtpTimeS", "dtpTimeE", "cbTZone", "edMean", "edMH" }) {
        const QFont font = find<QWidget>(name)->font();
        EXPECT_EQ(font.families().value(0), QStringLiteral("Century")) << name;
        // The 15 design pixels scale the same way, for example to 19 at a ratio of 1.25
        // (qRound(18.75)).
        EXPECT_EQ(font.pixelSize(), scaled(15)) << name;
    }
}

TEST_F(MainWindowTest, ResizingLeavesEveryControlWhereItWas)
{
    // The geometries are taken before showing, so neither showing nor a 2×3 resize may change any
    // of them.
    std::vector<QRect> before;
    for (const DesignRect& r : FIXED_CONTROLS)
        before.push_back(find<QWidget>(r.name)->geometry());
    window.show();
    window.resize(window.width() * 2, window.height() * 3);
    test::settle();
    for (std::size_t i = 0; i < std::size(FIXED_CONTROLS); ++i)
        EXPECT_EQ(find<QWidget>(FIXED_CONTROLS[i].name)->geometry(), before[i])
            << FIXED_CONTROLS[i].name;
}

TEST_F(MainWindowTest, TheVersionBoxShowsFourLines)
{
    find<QPushButton>("btnVer")->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, Shown::Kind::Message);
    EXPECT_EQ(prompter.shown[0].text,
        QStringLiteral("Ridgel\nBy the Ridgel developers\n           Ver 0.98\n"
                       "Copyright (C) 2026/12 the Ridgel developers"));
    // The version box must not come up with the wait cursor on.
    EXPECT_FALSE(prompter.shown[0].waitCursor);
}

TEST_F(MainWindowTest, TheExitButtonClosesTheWindow)
{
    window.show();
    find<QPushButton>("btnExit")->click();
    EXPECT_FALSE(window.isVisible());
    // Closing through the exit button asks nothing.
    EXPECT_TRUE(prompter.shown.empty());
}

// The zone selected at start follows the system's standard time, set here through TZ.
class ScopedTimeZone {
public:
    // Keeps any earlier TZ so the destructor can put it back; tzset makes the C library reread the
    // variable.
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // With no earlier TZ, the variable is removed rather than set to some value.
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

struct StartZoneCase {
    const char* tz;
    const char* shown;
};

void PrintTo(const StartZoneCase& c, std::ostream* out) { *out << c.tz; }

class StartZone : public ::testing::TestWithParam<StartZoneCase> { };

TEST_P(StartZone, IsTheEntryOfTheSystemsStandardTime)
{
    // The zone is set before the window exists, because the entry is chosen at start.
    const ScopedTimeZone zone(GetParam().tz);
    ScriptedPrompter prompter;
    TfrmRidgel window(prompter);
    const auto* zones = control<QComboBox>(window, "cbTZone");
    EXPECT_EQ(zones->currentText(), QString::fromUtf8(GetParam().shown));
    // The index must be the one zoneIndexForText gives for the shown text, so text and index
    // agree.
    EXPECT_EQ(zones->currentIndex(), zoneIndexForText(QString::fromUtf8(GetParam().shown)));
}

INSTANTIATE_TEST_SUITE_P(Zones, StartZone,
    ::testing::Values(StartZoneCase { "Asia/Tokyo", "+9:00" }, StartZoneCase { "UTC", " 0" },
        // Standard time even while summer time is in force.
        StartZoneCase { "America/New_York", "-5:00" }, StartZoneCase { "Asia/Kathmandu", "+5:45" },
        // UTC+14 lies beyond the list: nothing selected.
        StartZoneCase { "Pacific/Kiritimati", "" }));

// Leaving a numeric field with the text it shows.
struct LeaveCase {
    const char* field;
    const char* written;
    // When true, the check must show its message and keep the focus in the field.
    bool refused;
};

void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.field << " \"" << c.written << "\"";
}

class LeavingAField : public MainWindowTest, public ::testing::WithParamInterface<LeaveCase> { };

TEST_P(LeavingAField, ChecksForAWholeNumberAndKeepsTheFocusOnARefusal)
{
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(test::showActive(window));
    auto* field = find<MaskedNumberEdit>(c.field);
    field->setFocus(Qt::TabFocusReason);
    test::settle();
    // writeValue places the text without the key rules, which is how blanks and a minus get into
    // the field.
    field->writeValue(QString::fromUtf8(c.written));
    // The shown text is kept so the last check can prove that neither outcome rewrites the field.
    const QString shown = field->text();

    test::pressKey(field, Qt::Key_Tab);
    test::settle();

    // Going by the cases, leading and trailing blanks and a minus pass, while a blank between
    // digits or an empty field is refused.
    if (c.refused) {
        EXPECT_EQ(
            prompter.messages(), QStringList { QStringLiteral("半角で整数を入力してください。") });
        EXPECT_EQ(QApplication::focusWidget(), field);
    } else {
        EXPECT_TRUE(prompter.shown.empty());
        EXPECT_NE(QApplication::focusWidget(), field);
    }
    EXPECT_EQ(field->text(), shown);
}

INSTANTIATE_TEST_SUITE_P(Values, LeavingAField,
    ::testing::Values(LeaveCase { "edMean", "0001", false }, LeaveCase { "edMean", "0000", false },
        LeaveCase { "edMean", " 12 ", false }, LeaveCase { "edMean", "-5", false },
        LeaveCase { "edMean", "1 2 ", true }, LeaveCase { "edMean", "", true },
        LeaveCase { "edMH", "001", false }, LeaveCase { "edMH", "1 2", true },
        LeaveCase { "edMH", "", true }));

TEST_F(MainWindowTest, ARefusedFieldIsCheckedAgainEachTimeItIsLeft)
{
    ASSERT_TRUE(test::showActive(window));
    auto* field = find<MaskedNumberEdit>("edMean");
    field->setFocus(Qt::TabFocusReason);
    // An empty value, which the check refuses.
    field->writeValue(QString());
    for (int i = 0; i < 2; ++i) {
        // Each attempt to move the focus must run the check again and bring the focus back, so two
        // messages are expected.
        find<QWidget>("btnDraw")->setFocus(Qt::MouseFocusReason);
        test::settle();
    }
    EXPECT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(MainWindowTest, TheFocusComingBackIsNoLeavingOfTheOtherField)
{
    ASSERT_TRUE(test::showActive(window));
    auto* mean = find<MaskedNumberEdit>("edMean");
    auto* exaggeration = find<MaskedNumberEdit>("edMH");
    // edMH is emptied first, so if the focus coming back from it counted as leaving edMH, a second
    // message would appear.
    exaggeration->writeValue(QString());
    mean->setFocus(Qt::TabFocusReason);
    mean->writeValue(QStringLiteral("1 2"));

    test::pressKey(mean, Qt::Key_Tab); // to edMH, which is empty too
    test::settle();

    // Only edMean's refusal is shown, and the focus is back on edMean.
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), mean);
}

TEST_F(MainWindowTest, AClickThatLeavesARefusedFieldDoesNotPressTheButton)
{
    ASSERT_TRUE(test::showActive(window));
    auto* field = find<MaskedNumberEdit>("edMean");
    auto* version = find<QPushButton>("btnVer");
    field->setFocus(Qt::TabFocusReason);
    field->writeValue(QString());

    // The refusal must stop the click, so the button is not left down and no version box appears.
    test::systemClick(version);
    test::settle();

    EXPECT_EQ(
        prompter.messages(), QStringList { QStringLiteral("半角で整数を入力してください。") });
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(version->isDown());

    // With a whole number the same click leaves the field and presses the button.
    field->writeValue(QStringLiteral("7"));
    // Cleared so that the only message left is the one the click brings up.
    prompter.shown.clear();
    test::systemClick(version);
    test::settle();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().front().startsWith(QStringLiteral("Ridgel\n")));
    EXPECT_EQ(QApplication::focusWidget(), version);
}

TEST_F(MainWindowTest, AnotherWindowTakingTheActivationIsNoLeaving)
{
    ASSERT_TRUE(test::showActive(window));
    auto* field = find<MaskedNumberEdit>("edMean");
    field->setFocus(Qt::TabFocusReason);
    field->writeValue(QString());
    test::settle();

    // A second top-level window takes the activation, and the window then gets it back; this loss
    // of focus must not run the check.
    QWidget other;
    other.resize(100, 100);
    ASSERT_TRUE(test::showActive(other));
    ASSERT_TRUE(test::showActive(window));

    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(QApplication::focusWidget(), field);
}

} // namespace
} // namespace ridgel
