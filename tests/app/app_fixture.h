// Starts the application on the fake toolkit and names its controls and
// handlers, so that recorded calls read as they would be written.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "countdown/state.h"
#include "countdown/window.h"
#include "fake_toolkit.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace countdown;
        fake::reset();
        fake::nameHandler(MW_onTimer, "MW_onTimer");
        fake::nameHandler(KeyPress_HrsBox, "KeyPress_HrsBox");
        fake::nameHandler(KeyPress_MinsBox, "KeyPress_MinsBox");
        fake::nameHandler(KeyPress_SecsBox, "KeyPress_SecsBox");
        fake::nameHandler(onClick_Cancel, "onClick_Cancel");
        startUp();
        const std::pair<toolkit::ControlId, const char*> names[] = {
            {MW, "MW"},
            {CancelText, "CancelText"},
            {TimeLeftCap, "TimeLeftCap"},
            {TimeLeftDisp, "TimeLeftDisp"},
            {TimeAfterAlarmCap, "TimeAfterAlarmCap"},
            {TimeAfterAlarmDisp, "TimeAfterAlarmDisp"},
            {HrsBox, "HrsBox"},
            {MinsBox, "MinsBox"},
            {SecsBox, "SecsBox"},
            {HrsLabel, "HrsLabel"},
            {MinsLabel, "MinsLabel"},
            {SecsLabel, "SecsLabel"},
        };
        for (const auto& [id, name] : names) fake::nameControl(id, name);
    }

    // Writes the three boxes and presses Enter in the seconds box.
    static void enter(const std::string& h, const std::string& m, const std::string& s) {
        using namespace countdown;
        toolkit::setText(HrsBox, h);
        toolkit::setText(MinsBox, m);
        toolkit::setText(SecsBox, s);
        toolkit::setFocus(SecsBox);
        fake::clearCalls();
        fake::typeChar(SecsBox, 13);
    }

    // Compares recorded calls with the expected ones, naming the first difference.
    static void expectCalls(const std::vector<std::string>& expected) {
        const std::vector<std::string> actual = fake::callTexts();
        for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
            const std::string a = i < actual.size() ? actual[i] : "(nothing)";
            const std::string e = i < expected.size() ? expected[i] : "(nothing)";
            if (a != e) {
                ADD_FAILURE() << "call " << i << ": got " << a << ", expected " << e;
                return;
            }
        }
    }

    // Counting: timer 10 only. Ringing: timer 20 only. Idle: neither.
    enum class Mode { Idle, Counting, Ringing };
    static Mode mode() {
        const bool counting = fake::timerRunning(countdown::MW, 10);
        const bool ringing = fake::timerRunning(countdown::MW, 20);
        EXPECT_FALSE(counting && ringing) << "both timers run";
        return counting ? Mode::Counting : ringing ? Mode::Ringing : Mode::Idle;
    }

    // Drives the system into a state: Counting with 30 s left, or Ringing.
    static void reach(Mode m) {
        if (m == Mode::Idle) {
            fake::clearCalls();
            return;
        }
        enter("0", "0", m == Mode::Counting ? "30" : "2");
        fake::advance(m == Mode::Counting ? 1000 : 2000);
        fake::clearCalls();
    }
};
