// The report a run prints: every line, for clocks whose rolls are known.

#include "assertions.h"
#include "child_process.h"
#include "expected_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>

namespace {

Result runAt(long long clock, std::vector<std::string> arguments = {})
{
    Launch launch;
    launch.clock = clock;
    launch.arguments = std::move(arguments);
    return run(launch);
}

// The first second from SomeSecond on whose rolls include ROLL.
long long firstSecondRolling(int roll)
{
    for (long long second = SomeSecond;; ++second) {
        const auto rolls = rollsFor(static_cast<unsigned int>(second), builtSettings().trialCount);
        if (std::find(rolls.begin(), rolls.end(), roll) != rolls.end())
            return second;
    }
}

class PinnedClock : public testing::TestWithParam<long long> { };

TEST_P(PinnedClock, PrintsBannerRateAndEveryRollWithItsVerdict)
{
    const Result result = runAt(GetParam());
    EXPECT_TRUE(endedCleanly(result));
    EXPECT_EQ(result.output, expectedReport(builtSettings(), static_cast<unsigned int>(GetParam())));
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), reportLines(builtSettings()));
}

// The epoch itself, a second of 2026, the last second a signed 32-bit clock
// holds, and seconds past 2^31 and 2^32, where the seed keeps the clock's low
// 32 bits. A 32-bit build passes those only with a 64-bit time_t: its C
// library's clock would fail there otherwise, and every run would roll alike.
INSTANTIATE_TEST_SUITE_P(Clocks, PinnedClock,
    testing::Values(0LL, SomeSecond, 2147483647LL, 2147483648LL + 100, 4294967296LL + 100, (4294967296LL * 3) + 7));

TEST(Report, ClockPast32BitsSeedsLikeItsLow32Bits)
{
    EXPECT_EQ(runAt(4294967296LL + 5).output, runAt(5).output);
}

struct Verdict {
    friend void PrintTo(const Verdict& v, std::ostream* os) { *os << "roll " << v.roll; }

    int roll;
    bool success;
};

class EdgeRoll : public testing::TestWithParam<Verdict> { };

// A roll is a success only when it is strictly below the rate.
TEST_P(EdgeRoll, HasTheRightVerdict)
{
    const Verdict verdict = GetParam();
    const long long second = firstSecondRolling(verdict.roll);
    const Result result = runAt(second);
    EXPECT_TRUE(endedCleanly(result));
    EXPECT_EQ(result.output, expectedReport(builtSettings(), static_cast<unsigned int>(second)));
    const std::string line
        = "\nRandom = " + std::to_string(verdict.roll) + (verdict.success ? "  - Mix Success!!!\n" : "  - Mix Fail\n");
    EXPECT_NE(result.output.find(line), std::string::npos) << "no line" << line << "in\n" << result.output;
}

std::vector<Verdict> edgeVerdicts()
{
    const int rate = builtSettings().successRate;
    std::vector<Verdict> verdicts { { 0, rate > 0 }, { 99, rate == 100 } };
    if (rate > 0)
        verdicts.push_back({ rate - 1, true });
    if (rate < 100)
        verdicts.push_back({ rate, false });
    return verdicts;
}

INSTANTIATE_TEST_SUITE_P(Rolls, EdgeRoll, testing::ValuesIn(edgeVerdicts()),
    [](const auto& row) { return "Roll" + std::to_string(row.param.roll); });

TEST(Report, SameSecondSameReportAndNextSecondAnother)
{
    ASSERT_NE(expectedReport(builtSettings(), SomeSecond), expectedReport(builtSettings(), SomeSecond + 1));
    const Result first = runAt(SomeSecond);
    EXPECT_EQ(runAt(SomeSecond).output, first.output);
    EXPECT_NE(runAt(SomeSecond + 1).output, first.output);
}

TEST(Report, ArgumentsChangeNothing)
{
    const Result plain = runAt(SomeSecond);
    const Result withArguments = runAt(SomeSecond, { "--help", "-x", "two words", "" });
    EXPECT_TRUE(endedCleanly(withArguments));
    EXPECT_EQ(withArguments.output, plain.output);
}

TEST(Report, IsSeededFromTheRealClockInSeconds)
{
    const long long before = std::time(nullptr);
    const Result result = run(Launch {});
    const long long after = std::time(nullptr);
    EXPECT_TRUE(endedCleanly(result));
    bool matched = false;
    for (long long second = before; second <= after; ++second)
        matched = matched || result.output == expectedReport(builtSettings(), static_cast<unsigned int>(second));
    EXPECT_TRUE(matched) << "no second from " << before << " to " << after << " yields\n" << result.output;
}

} // namespace
