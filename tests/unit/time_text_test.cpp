// The time text of a count of seconds.
#include <gtest/gtest.h>

#include "countdown/display.h"

namespace {

TEST(TimeText, SplitsIntoHoursMinutesSeconds) {
    const struct {
        int count;
        const char* text;
    } rows[] = {
        {0, "00:00:00"},          {5, "00:00:05"},         {59, "00:00:59"},
        {60, "00:01:00"},         {3599, "00:59:59"},      {3600, "01:00:00"},
        {3661, "01:01:01"},       {24 * 3600, "24:00:00"}, {99 * 3600 + 59 * 60 + 58, "99:59:58"},
        {100 * 3600, "100:00:00"}, {1000 * 3600, "1000:00:00"},
        {2147483647, "596523:14:07"},
        // A negative count lands wholly in the seconds field.
        {-1, "00:00:-1"},         {-75, "00:00:-75"},
        {-2147483647 - 1, "00:00:-2147483648"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(countdown::timeText(row.count), row.text) << "count " << row.count;
    }
}

}  // namespace
