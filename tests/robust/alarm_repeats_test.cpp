// A hundred hours of alarm repeats on the fake toolkit's virtual clock: the
// counters and displays stay right, and every hour of repeats makes exactly
// the same toolkit calls, so nothing builds up however long the alarm goes.
#include <cstdint>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "countdown/display.h"

namespace {

using namespace countdown;

constexpr int kHours = 100;
constexpr std::int64_t kHourMs = 3600 * 1000;
constexpr int kRepeatsPerHour = 3600 / 5;

// The calls of the repeat that brings the since-alarm count to `seconds`.
std::vector<std::string> repeatCalls(std::int32_t seconds) {
    return {
        R"(playSoundFile("two.wav"))",
        R"(setText(TimeAfterAlarmCap, "Time After Alarm"))",
        "setBackColour(TimeAfterAlarmDisp, 0xFFFFFF)",
        R"(setText(TimeAfterAlarmDisp, ")" + timeText(seconds) + R"("))",
    };
}

TEST_F(AppTest, HundredHoursOfRepeatsStayRightAndConstant) {
    enter("0", "0", "1");
    fake::advance(1000);
    ASSERT_EQ(mode(), Mode::Ringing);

    for (int hour = 1; hour <= kHours; ++hour) {
        SCOPED_TRACE("hour " + std::to_string(hour));
        fake::clearCalls();
        fake::advance(kHourMs);

        // Exactly 720 repeats this hour, each with its own four calls.
        std::vector<std::string> expected;
        for (int r = 1; r <= kRepeatsPerHour; ++r) {
            for (std::string& call : repeatCalls(((hour - 1) * kRepeatsPerHour + r) * 5))
                expected.push_back(std::move(call));
        }
        const std::vector<std::string> actual = fake::callTexts();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "call " << i;

        EXPECT_EQ(timeAfterAlarm, hour * 3600);
        EXPECT_EQ(fake::text(TimeAfterAlarmDisp), timeText(hour * 3600));
        EXPECT_EQ(fake::text(TimeAfterAlarmCap), "Time After Alarm");
        EXPECT_EQ(fake::backColour(TimeAfterAlarmDisp), kWhite);
        EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:00");
        EXPECT_EQ(fake::text(TimeLeftCap), "Time Left");
        EXPECT_EQ(fake::backColour(TimeLeftDisp), kWhite);
        EXPECT_EQ(timeLeft, 0);
        EXPECT_EQ(mode(), Mode::Ringing);
        EXPECT_EQ(fake::sounds().size(), 1u + static_cast<std::size_t>(hour) * kRepeatsPerHour);
    }
    EXPECT_EQ(fake::text(TimeAfterAlarmDisp), "100:00:00");
}

}  // namespace
