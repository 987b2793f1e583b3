// The worker's signals that cost no system call: a command seen by
// CheckRequest's poll, and the busy state a seek waits on.
#include "am_thread.h"
#include "busy_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Polls for each command as a streaming worker does, and answers it with
// the command plus one; ends on 0.
class PollingThread : public CAMThread {
protected:
    DWORD ThreadProc() override
    {
        for (;;) {
            DWORD command = 0;
            while (!CheckRequest(&command)) {
                SwitchToThread();
            }
            Reply(command + 1);
            if (command == 0) {
                return 0;
            }
        }
    }
};

TEST(CheckRequest, SeesEachCommandUntilItIsAnswered)
{
    PollingThread thread;
    ASSERT_TRUE(thread.Create());
    for (DWORD command = 1; command <= 200; ++command) {
        ASSERT_EQ(thread.CallWorker(command), command + 1);
    }
    EXPECT_EQ(thread.CallWorker(0), 1u);
    thread.Close();
}

TEST(BusyState, IdleAtOnceAndBusyUntilTheTimeout)
{
    BusyState state;
    EXPECT_TRUE(state.WaitUntilIdle(0));
    state.Enter();
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(state.WaitUntilIdle(40));
    EXPECT_GE(GetTickCount64() - start, 30u);
    state.Leave();
    EXPECT_TRUE(state.WaitUntilIdle(0));
}

TEST(BusyState, AWaiterIsWokenByEveryLeave)
{
    BusyState state;
    // Leaving races the waiter's check in every order; a lost wake-up would
    // show as a wait of the whole timeout.
    for (int round = 0; round < 300; ++round) {
        state.Enter();
        std::thread leaver([&state, round] {
            if (round % 2 != 0) {
                Sleep(1);
            }
            state.Leave();
        });
        const ULONGLONG start = GetTickCount64();
        ASSERT_TRUE(state.WaitUntilIdle(10000)) << "round " << round;
        ASSERT_LT(GetTickCount64() - start, 5000u) << "round " << round;
        leaver.join();
    }
}

} // namespace
