// A record published by one thread is read whole by another: never half of one publication and
// half of the next.

#include <thread>

#include <gtest/gtest.h>

#include "dsp/ConsistentSnapshot.h"

namespace rigforge
{
namespace
{
/** Every field holds the same number, so a torn read shows as fields that disagree. */
struct Reading
{
    int note = 0;
    float cents = 0.0f;
    double level = 0.0;
    bool valid = false;
    std::int64_t serial = 0;
};

Reading readingNumber (std::int64_t k)
{
    return { (int) k, (float) k, (double) k, (k & 1) != 0, k };
}

TEST (ConsistentSnapshot, ReadsTheLastPublicationWhole)
{
    ConsistentSnapshot<Reading> cell (readingNumber (3));
    EXPECT_EQ (cell.read().serial, 3);
    cell.publish (readingNumber (8));
    const auto r = cell.read();
    EXPECT_EQ (r.note, 8);
    EXPECT_EQ (r.cents, 8.0f);
    EXPECT_EQ (r.level, 8.0);
    EXPECT_FALSE (r.valid);
}

TEST (ConsistentSnapshot, AReaderNeverSeesTwoPublicationsMixedWhileAWriterRuns)
{
    ConsistentSnapshot<Reading> cell;
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (std::int64_t k = 1; k <= 200000; ++k)
            cell.publish (readingNumber (k));
        done = true;
    });

    int torn = 0;
    std::int64_t last = 0;
    bool wentBack = false;
    while (! done)
    {
        const auto r = cell.read();
        torn += (r.note != (int) r.serial || r.cents != (float) r.serial || r.level != (double) r.serial
                 || r.valid != ((r.serial & 1) != 0)) ? 1 : 0;
        wentBack = wentBack || r.serial < last;
        last = r.serial;
    }
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_FALSE (wentBack);
    EXPECT_EQ (cell.read().serial, 200000);
}
} // namespace
} // namespace rigforge
