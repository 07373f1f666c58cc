/*
 * Tests Bus publish and subscribe. Each Subscription gets, in its own queue, a copy of every event
 * published after it subscribed, and reads them with try_recv, recv or recv_for. publish returns
 * how many live subscribers received the event, and dropped subscriptions are removed at the next
 * publish. Copies of a Bus share one subscriber list, and queues close only once the last handle
 * is gone, after their queued events have been read. The threaded test checks that every
 * subscriber sees one common order.
 */
#include <app-bus/bus.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace appbus;
using namespace std::chrono_literals;

// Reads what is queued right now, without waiting.
std::vector<BusEvent> drain(Subscription& sub) {
    std::vector<BusEvent> out;
    // try_recv yields either an event or an error, and the loop stops at the first error, whether
    // the queue is empty or closed.
    while (auto event = sub.try_recv())
        out.push_back(std::move(*event));
    return out;
}

TEST(Bus, PublishWithoutSubscribersDeliversToNobody) {
    const Bus bus;
    EXPECT_EQ(bus.publish(AppOpened{"a"}), 0u);
    EXPECT_EQ(bus.subscriber_count(), 0u);
}

TEST(Bus, DeliversCopiesInOrderOnlyAfterSubscribing) {
    const Bus bus;
    Subscription early = bus.subscribe();
    EXPECT_EQ(bus.publish(AppOpened{"uno"}), 1u);
    // late subscribes after AppOpened, so it gets only the last three events; both subscribers see
    // them in publish order. Once drained, try_recv reports empty, and recv_for reports timed_out
    // after its 1ms wait.
    Subscription late = bus.subscribe();
    // A subscriber that has not read yet still counts.
    EXPECT_EQ(bus.publish(MenuPublished{"uno", AppMenu::standard()}), 2u);
    EXPECT_EQ(bus.publish(CommandChosen{"uno", "file.new"}), 2u);
    EXPECT_EQ(bus.publish(AppClosed{"uno"}), 2u);

    const std::vector<BusEvent> expected = {AppOpened{"uno"}, MenuPublished{"uno", AppMenu::standard()},
                                            CommandChosen{"uno", "file.new"}, AppClosed{"uno"}};
    EXPECT_EQ(drain(early), expected);
    EXPECT_EQ(drain(late), std::vector<BusEvent>(expected.begin() + 1, expected.end()));
    EXPECT_EQ(early.try_recv().error(), RecvError::empty);
    EXPECT_EQ(late.recv_for(1ms).error(), RecvError::timed_out);
}

TEST(Bus, PrunesSubscribersThatDroppedTheirEnd) {
    const Bus bus;
    Subscription kept = bus.subscribe();
    std::optional<Subscription> gone = bus.subscribe();
    Subscription last = bus.subscribe();
    gone.reset();
    // Dropping alone does not shorten the list; the next publication does.
    EXPECT_EQ(bus.subscriber_count(), 3u);
    // The dropped subscription is skipped, so publish returns 2; that same publish shrinks the
    // list from 3 to 2.
    EXPECT_EQ(bus.publish(AppOpened{"x"}), 2u);
    EXPECT_EQ(bus.subscriber_count(), 2u);
    EXPECT_EQ(bus.publish(AppClosed{"x"}), 2u);

    {
        // Moving keeps the queue with the new owner, which still holds both events. When moved is
        // destroyed at the end of the block, the next publish reaches only kept.
        Subscription moved = std::move(last);
        EXPECT_EQ(last.try_recv().error(), RecvError::closed);  // a moved-from end reads as closed
        EXPECT_EQ(drain(moved).size(), 2u);
    }
    EXPECT_EQ(bus.publish(AppOpened{"y"}), 1u);
    EXPECT_EQ(drain(kept), (std::vector<BusEvent>{AppOpened{"x"}, AppClosed{"x"}, AppOpened{"y"}}));
}

TEST(Bus, DroppingTheLastHandleClosesQueuesAfterTheirEvents) {
    std::optional<Bus> bus(std::in_place);
    Subscription sub = bus->subscribe();
    std::optional<Bus> handle = *bus;  // a second handle on the same list
    bus->publish(AppOpened{"a"});
    bus->publish(AppOpened{"b"});
    // The queue stays open while handle lives, so handle can still publish "c". Only after
    // handle.reset does it close, and "b" and "c" are still read before closed is reported.
    bus.reset();
    EXPECT_EQ(sub.try_recv().value(), BusEvent(AppOpened{"a"}));
    EXPECT_EQ(handle->publish(AppOpened{"c"}), 1u);
    handle.reset();
    EXPECT_EQ(sub.try_recv().value(), BusEvent(AppOpened{"b"}));
    EXPECT_EQ(sub.recv(), std::optional<BusEvent>(AppOpened{"c"}));
    EXPECT_EQ(sub.try_recv().error(), RecvError::closed);
}

TEST(Bus, ClosedReportComesAfterQueuedEvents) {
    // The Bus lives only inside the lambda, so sub outlives every handle. recv returns the queued
    // event, then nullopt, and both try_recv and recv_for then report closed rather than empty or
    // timed_out.
    Subscription sub = [] {
        const Bus bus;
        Subscription s = bus.subscribe();
        bus.publish(AppOpened{"a"});
        return s;
    }();
    EXPECT_EQ(sub.recv(), std::optional<BusEvent>(AppOpened{"a"}));
    EXPECT_EQ(sub.recv(), std::nullopt);
    EXPECT_EQ(sub.try_recv().error(), RecvError::closed);
    EXPECT_EQ(sub.recv_for(1s).error(), RecvError::closed);
}

// Several publishers, readers on their own threads, a subscriber that joins
// mid-way and one that leaves: every subscriber sees one common order.
TEST(Bus, OneOrderForAllSubscribersUnderThreads) {
    // 1600 CommandChosen events are sent, with app_id set to the publisher index and command to
    // that publisher's counter, both as decimal text, so the order can be rechecked from the
    // events alone.
    constexpr int publishers = 4;
    constexpr int per_publisher = 400;
    constexpr int readers = 3;

    std::optional<Bus> bus(std::in_place);
    std::vector<std::vector<BusEvent>> seen(readers + 1);
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r)
        threads.emplace_back([&, r, sub = bus->subscribe()]() mutable {
            while (auto event = sub.recv())
                seen[r].push_back(std::move(*event));
        });
    std::optional<Subscription> leaver = bus->subscribe();
    std::atomic<int> published = 0;

    std::vector<std::thread> writers;
    for (int p = 0; p < publishers; ++p)
        writers.emplace_back([&, p] {
            for (int i = 0; i < per_publisher; ++i) {
                const std::uint64_t delivered =
                    bus->publish(CommandChosen{std::to_string(p), std::to_string(i)});
                // The three readers always count. The leaver counts until it is dropped and the
                // late subscriber once it joins, so delivered ranges from 3 to 5.
                EXPECT_GE(delivered, static_cast<std::uint64_t>(readers));
                EXPECT_LE(delivered, static_cast<std::uint64_t>(readers + 2));
                ++published;
            }
        });
    // Join and leave while the publishers run.
    while (published.load() < publishers * per_publisher / 3)
        std::this_thread::yield();
    // The late subscriber joins once at least 533 events (a third of 1600) have been published,
    // and then the leaver is dropped, all while the writers keep publishing.
    threads.emplace_back([&, sub = bus->subscribe()]() mutable {
        while (auto event = sub.recv())
            seen[readers].push_back(std::move(*event));
    });
    leaver.reset();

    for (std::thread& w : writers)
        w.join();
    // With the leaver gone, the final event reaches the three readers plus the late one: 4.
    EXPECT_EQ(bus->publish(AppClosed{"fin"}), static_cast<std::uint64_t>(readers + 1));
    // Dropping the only handle closes every queue, which ends the readers' loops so their joins
    // return.
    bus.reset();
    for (std::thread& t : threads)
        t.join();

    const std::vector<BusEvent>& reference = seen[0];
    // 1601 events: every command plus the final AppClosed.
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(publishers * per_publisher + 1));
    for (int r = 1; r < readers; ++r)
        EXPECT_EQ(seen[r], reference) << "reader " << r;
    // Each publisher's events keep its own order.
    std::vector<int> next(publishers, 0);
    // The loop stops before the last element, which is AppClosed; std::get<CommandChosen> would
    // throw on it.
    for (std::size_t i = 0; i + 1 < reference.size(); ++i) {
        const auto& chosen = std::get<CommandChosen>(reference[i]);
        const int p = std::stoi(chosen.app_id);
        EXPECT_EQ(std::stoi(chosen.command), next[p]++);
    }
    // The late subscriber saw exactly a tail of the common order.
    const std::vector<BusEvent>& late = seen[readers];
    // The final AppClosed guarantees at least one event for the late subscriber. std::equal
    // compares its events with the last late.size() events of the reference.
    ASSERT_LE(late.size(), reference.size());
    ASSERT_GE(late.size(), 1u);
    EXPECT_TRUE(
        std::equal(late.begin(), late.end(), reference.end() - static_cast<std::ptrdiff_t>(late.size())));
}

}  // namespace
