// Start-up builds the window in a fixed order with fixed values.
#include "app_fixture.h"

namespace {

// Expects the calls of start-up as rendered text, so order, arguments and control names all count.
// MW comes first because the other controls name it as their parent, and runMainWindow comes last,
// once the handlers are attached. A missing parent is rendered as none, a default position as
// default, and a colour in hexadecimal, so 0xE0E0E0 is 224 in each channel.
TEST_F(AppTest, StartUpMakesItsCallsInOrder) {
    // Raw strings keep the quotes that the fake puts around captions, font names and other text.
    // The Click entry shows two controls in brackets because it is one addHandler call with a
    // list, not two calls.
    const std::vector<std::string> expected = {
        R"(createControl(Window, "  Oru's Timer", none, default, default, 195, 290, 0))",
        R"(createControl(Label, "Click To Cancel", MW, 45, 10, 150, 15, 0))",
        R"(createControl(Label, "", MW, 65, 150, 68, 20, 0))",
        R"(createControl(Label, "", MW, 60, 170, 68, 20, 0))",
        R"(createControl(Label, "", MW, 45, 200, 100, 20, 0))",
        R"(createControl(Label, "", MW, 60, 220, 68, 20, 0))",
        R"(createControl(EntryBox, "00", MW, 75, 40, 40, 25, 0))",
        R"(createControl(EntryBox, "00", MW, 75, 75, 40, 25, 0))",
        R"(createControl(EntryBox, "00", MW, 75, 110, 40, 25, 0))",
        R"(createControl(Label, "Hours", MW, 20, 43, 40, 25, 0))",
        R"(createControl(Label, "Minutes", MW, 10, 79, 50, 25, 0))",
        R"(createControl(Label, "Seconds", MW, 5, 115, 55, 25, 0))",
        R"(setControlFont(HrsBox, "Arial", 12, bold))",
        R"(setControlFont(MinsBox, "Arial", 12, bold))",
        R"(setControlFont(SecsBox, "Arial", 12, bold))",
        R"(setControlFont(HrsLabel, "Arial", 10, bold))",
        R"(setControlFont(MinsLabel, "Arial", 10, bold))",
        R"(setControlFont(SecsLabel, "Arial", 10, bold))",
        R"(setControlFont(CancelText, "Arial", 10, bold))",
        R"(setControlFont(TimeAfterAlarmCap, "Arial", 10, normal))",
        R"(setControlFont(TimeLeftDisp, "Arial", 12, bold))",
        R"(setControlFont(TimeLeftCap, "Arial", 10, normal))",
        R"(setControlFont(TimeAfterAlarmDisp, "Arial", 12, bold))",
        "setTextColour(HrsBox, 0x800000)",
        "setTextColour(MinsBox, 0x800000)",
        "setTextColour(SecsBox, 0x800000)",
        "setBackColour(MW, 0xE0E0E0)",
        "setBackColour(HrsLabel, 0xE0E0E0)",
        "setBackColour(MinsLabel, 0xE0E0E0)",
        "setBackColour(SecsLabel, 0xE0E0E0)",
        "setBackColour(HrsBox, 0xFFFFFF)",
        "setBackColour(MinsBox, 0xFFFFFF)",
        "setBackColour(SecsBox, 0xFFFFFF)",
        "setBackColour(TimeLeftCap, 0xE0E0E0)",
        "setBackColour(TimeAfterAlarmCap, 0xE0E0E0)",
        "setBackColour(TimeAfterAlarmDisp, 0xE0E0E0)",
        "setBackColour(TimeLeftDisp, 0xE0E0E0)",
        "setBackColour(CancelText, 0xE0E0E0)",
        "setFocus(HrsBox)",
        "addHandler(MW, Timer, MW_onTimer)",
        "addHandler(HrsBox, KeyPress, KeyPress_HrsBox)",
        "addHandler(MinsBox, KeyPress, KeyPress_MinsBox)",
        "addHandler(SecsBox, KeyPress, KeyPress_SecsBox)",
        "addHandler([CancelText, MW], Click, onClick_Cancel)",
        "runMainWindow(MW)",
    };
    expectCalls(expected);
}

TEST_F(AppTest, StartUpSetsCountersToZero) {
    using namespace countdown;
    // The counters start from values other than zero, so a start-up that left one of them alone
    // would fail the checks below.
    timeLeft = 42;
    hours = minutes = seconds = timeAfterAlarm = 7;
    // GoogleTest has already run SetUp once before this body, so this second call has to clear
    // counters that were used in between.
    SetUp();
    EXPECT_EQ(hours, 0);
    EXPECT_EQ(minutes, 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(timeLeft, 0);
    EXPECT_EQ(timeAfterAlarm, 0);
}

}  // namespace
