/*
 * Tests fb::Handle, an owning pointer to an object with release(). A move transfers ownership, and
 * replacing or destroying a handle releases what it held. end and endOrDrop run a closing call
 * that takes ownership away. Counted stands in for the engine object and only counts release()
 * calls through a shared counter.
 */
#include "platform/db/Handle.h"
#include <gtest/gtest.h>
#include <stdexcept>

using fb::Handle;

namespace {

// Stands for a reference-counted engine interface.
struct Counted
{
    int *releases;
    void release() { ++*releases; }
};

TEST(Handle, ReleasesWhatItOwnsExactlyOnce)
{
    int releases = 0;
    Counted a{&releases}, b{&releases};
    {
        Handle<Counted> first(&a);
        Handle<Counted> second(std::move(first));
        // The moved-from handle is empty and releases nothing.
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), &a);
        Handle<Counted> third(&b);
        third = std::move(second); // b goes
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(third.get(), &a);
    }
    // Leaving the scope releases a exactly once; the emptied handles add nothing.
    EXPECT_EQ(releases, 2);
}

TEST(Handle, ClosingCallEndsOwnershipOnlyOnSuccess)
{
    struct Case
    {
        bool orDrop;
        bool closeFails;
        bool throws;
        bool ownedAfter;
        int releasesByHandle;
    };
    // On success, both calls let go without release, since closing already released the object.
    // When closing throws, end lets the exception through and keeps ownership, while endOrDrop
    // swallows it and releases and drops the object.
    const Case cases[] = {
        {false, false, false, false, 0}, // the engine's close released it
        {false, true, true, true, 0},    // a failed commit: still ours, still active
        {true, false, false, false, 0},
        {true, true, false, false, 1}, // a broken connection: dropped
    };
    for (const Case &c : cases) {
        int releases = 0;
        Counted object{&releases};
        Handle<Counted> handle(&object);
        // The closing call receives the raw pointer and throws to act as a lost connection.
        const auto close = [&](Counted *) {
            if (c.closeFails)
                throw std::runtime_error("connection lost");
        };
        bool threw = false;
        try {
            if (c.orDrop)
                handle.endOrDrop(close);
            else
                handle.end(close);
        } catch (const std::runtime_error &) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(bool(handle), c.ownedAfter);
        EXPECT_EQ(releases, c.releasesByHandle);
    }
}

} // namespace
