// The reader built with KVINI_FAULT_INJECTION: every allocation it makes goes
// through the hooks below, which count live blocks and can fail the n-th call.
// Each scenario is run once per allocation it makes, failing that one, and
// must then report failure, hand out nothing and keep nothing allocated.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kvini_test_support.h"

using kvini_test::Entry;
using kvini_test::ScratchDir;

namespace {

std::atomic<long> live_blocks{0};
std::atomic<long> calls_before_failure{-1};  // negative: never fail
std::atomic<bool> failure_injected{false};

bool fail_this_call()
{
    if (calls_before_failure.load() < 0)
        return false;
    if (calls_before_failure.fetch_sub(1) == 0) {
        failure_injected = true;
        calls_before_failure = -1;
        return true;
    }
    return false;
}

void fail_call(long n)
{
    failure_injected = false;
    calls_before_failure = n;
}

}  // namespace

extern "C" void *kvini_fault_malloc(size_t size)
{
    if (fail_this_call())
        return nullptr;
    void *p = std::malloc(size);
    if (p)
        live_blocks++;
    return p;
}

extern "C" void *kvini_fault_realloc(void *ptr, size_t size)
{
    if (fail_this_call())
        return nullptr;
    void *p = std::realloc(ptr, size);
    if (p && !ptr)
        live_blocks++;
    return p;
}

extern "C" void kvini_fault_free(void *ptr)
{
    if (ptr)
        live_blocks--;
    std::free(ptr);
}

namespace {

class AllocationFailure : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        // Over 4 KiB of text and over 16 entries, so both the text buffer and
        // the entry table have to grow more than once.
        std::string text;
        for (int g = 0; g < 5; g++) {
            text += "[group" + std::to_string(g) + "]\n";
            for (int k = 0; k < 40; k++) {
                std::string key = "key" + std::to_string(k);
                std::string value = std::string(30, 'a' + k % 26) + std::to_string(g);
                text += key + " = " + value + "\n";
                expected.push_back({"group" + std::to_string(g), key, value});
            }
        }
        path = dir.write("big.ini", text);
        other = dir.write("small.ini", "[s]\nx = 1\n");
    }
    void TearDown() override { calls_before_failure = -1; }

    // Runs `scenario` failing its first, second, ... allocation until a run
    // goes through without any failure. The scenario returns the entries it
    // read and whether its load/open call succeeded; all its allocations must
    // be released when it returns.
    void fail_each_allocation(const std::function<std::vector<Entry>(bool *)> &scenario)
    {
        long n = 0;
        for (;; n++) {
            ASSERT_LT(n, 1000) << "the scenario never stops allocating";
            fail_call(n);
            bool loaded = false;
            std::vector<Entry> entries = scenario(&loaded);
            bool injected = failure_injected;
            calls_before_failure = -1;
            EXPECT_EQ(live_blocks.load(), 0) << "leak when allocation " << n << " failed";
            if (!injected) {
                EXPECT_TRUE(loaded);
                EXPECT_EQ(entries, expected);
                break;
            }
            EXPECT_FALSE(loaded) << "allocation " << n << " failed unnoticed";
            EXPECT_TRUE(entries.empty()) << "allocation " << n;
        }
        EXPECT_GE(n, 4) << "fewer allocations than growing the buffers needs";
    }

    ScratchDir dir;
    std::string path, other;
    std::vector<Entry> expected;
};

TEST_F(AllocationFailure, HandleLoad)
{
    fail_each_allocation([&](bool *loaded) {
        std::vector<Entry> entries;
        kvini *reader = kvini_new(0);
        if (reader) {
            *loaded = kvini_load_cfg(reader, path.c_str()) != 0;
            entries = kvini_test::drain(reader);
        }
        kvini_free(reader);
        return entries;
    });
}

TEST_F(AllocationFailure, ReloadIntoUsedHandle)
{
    fail_each_allocation([&](bool *loaded) {
        long n = calls_before_failure.exchange(-1);
        kvini *reader = kvini_new(0);
        EXPECT_NE(reader, nullptr);
        EXPECT_NE(kvini_load_cfg(reader, other.c_str()), 0);
        calls_before_failure = n;  // fail only inside the second load
        *loaded = kvini_load_cfg(reader, path.c_str()) != 0;
        std::vector<Entry> entries = kvini_test::drain(reader);
        kvini_free(reader);
        return entries;
    });
}

TEST_F(AllocationFailure, SequentialOpen)
{
    fail_each_allocation([&](bool *loaded) {
        *loaded = kvini_opencfg(path.c_str()) != nullptr;
        std::vector<Entry> entries = kvini_test::drain_current();
        kvini_closecfg();
        return entries;
    });
}

TEST_F(AllocationFailure, SequentialReopenWhileAnotherIsCurrent)
{
    fail_each_allocation([&](bool *loaded) {
        long n = calls_before_failure.exchange(-1);
        EXPECT_NE(kvini_opencfg(other.c_str()), nullptr);
        calls_before_failure = n;
        *loaded = kvini_opencfg(path.c_str()) != nullptr;
        std::vector<Entry> entries = kvini_test::drain_current();
        kvini_closecfg();
        return entries;
    });
}

// A thread that ends with a file still current must not leave it behind.
TEST_F(AllocationFailure, ThreadEndingWithoutCloseReleasesItsFile)
{
    bool opened = false;
    std::thread([&] { opened = kvini_opencfg(path.c_str()) != nullptr; }).join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(live_blocks.load(), 0);
}

}  // namespace
