/*
 * Tests the adapter with handlers that record every call as a string in a shared Seen log, so each
 * test can check which handlers ran and in what order. The tests cover building only while a
 * client listens, requests from another thread, deactivation on the last detach, delivery after
 * the adapter is released, and the semantic-role table.
 */
#include "vossmer-access/adapter.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vossmer::access {
namespace {

// The requests the handlers saw, in order.
struct Seen {
    // Handlers run on whatever thread the client calls from, so additions are locked.
    std::mutex mutex;
    std::vector<std::string> requests;
    void add(std::string request) {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
    }
};

struct Activation final : ActivationHandler {
    explicit Activation(Seen& s) : seen(s) {}
    void request_initial_tree() override { seen.add("initial"); }
    Seen& seen;
};
struct Actions final : ActionHandler {
    explicit Actions(Seen& s) : seen(s) {}
    void do_action(ActionRequest request) override {
        // The string is the target, then the action's enum index, then the data or "-" when
        // absent. SetValue has index 6, so target 1003 with "hola" reads "action 1003 6 hola".
        seen.add("action " + std::to_string(request.target) + " " +
                 std::to_string(static_cast<int>(request.action)) + " " + request.data.value_or("-"));
    }
    Seen& seen;
};
struct Deactivation final : DeactivationHandler {
    explicit Deactivation(Seen& s) : seen(s) {}
    void deactivate_accessibility() override { seen.add("deactivated"); }
    Seen& seen;
};

Adapter make_adapter(Seen& seen) {
    return Adapter(std::make_unique<Activation>(seen), std::make_unique<Actions>(seen),
                   std::make_unique<Deactivation>(seen));
}

TreeUpdate one_node_tree(std::string label) {
    Node root;
    root.role = Role::Window;
    root.label = std::move(label);
    // A single Window node with id 1, which is both the root and the focus.
    return {{{1, root}}, TreeInfo{1}, 1};
}

TEST(AccessAdapter, BuildsOnlyWhileAClientListensAndDeliversAfterwards) {
    Seen seen;
    Adapter adapter = make_adapter(seen);
    int builds = 0;
    auto build = [&] {
        ++builds;
        return one_node_tree("v" + std::to_string(builds));
    };

    // No client is attached, so build is never called, as the counter shows.
    EXPECT_FALSE(adapter.update_if_active(build));
    EXPECT_EQ(builds, 0);

    Client client(adapter.endpoint());
    auto queued = adapter.update_if_active(build);
    ASSERT_TRUE(queued);
    EXPECT_EQ(builds, 1);
    // Nothing reaches the client until the update is delivered.
    EXPECT_TRUE(client.take_updates().empty());
    // Only now is the update copied into the client's inbox.
    std::move(*queued).deliver();
    EXPECT_EQ(client.take_updates(), std::vector{one_node_tree("v1")});

    client.detach();
    EXPECT_FALSE(adapter.update_if_active(build));
    EXPECT_EQ(builds, 1);
    // Detaching the only client fired the deactivation handler once, and no other handler ran.
    EXPECT_EQ(seen.requests, std::vector<std::string>{"deactivated"});
}

TEST(AccessAdapter, RequestsFromAnotherThreadRunInOrderAndOnlyTheLastDetachDeactivates) {
    Seen seen;
    Adapter adapter = make_adapter(seen);
    Client first(adapter.endpoint());
    // The second client is created, used and destroyed on this thread. Its destructor detaches it
    // while the first client stays attached, so deactivation must not fire yet.
    std::thread([&] {
        Client second(adapter.endpoint());
        second.request_initial_tree();
        second.request_action(1003, Action::SetValue, "hola");
        second.request_action(1004, Action::Click);
    }).join();
    // The second client left while the first still listens.
    EXPECT_EQ(seen.requests, (std::vector<std::string>{"initial", "action 1003 6 hola", "action 1004 0 -"}));
    first.detach();
    // The repeated detach finds no inbox, so exactly four entries remain.
    first.detach();
    EXPECT_EQ(seen.requests.back(), "deactivated");
    EXPECT_EQ(seen.requests.size(), 4u);
}

TEST(AccessAdapter, AReleasedAdapterDropsRequestsButItsQueuedUpdateArrives) {
    Seen seen;
    // The adapter lives on the heap so that reset can destroy it in the middle of the test.
    auto adapter = std::make_unique<Adapter>(make_adapter(seen));
    Client client(adapter->endpoint());
    auto queued = adapter->update_if_active([] { return one_node_tree("x"); });
    ASSERT_TRUE(queued);
    // Destroying the adapter closes the endpoint, but queued still holds the endpoint. The
    // delivery below still arrives, while the later request and detach reach no handler.
    adapter.reset();
    std::move(*queued).deliver();
    client.request_initial_tree();
    client.detach();
    EXPECT_EQ(client.take_updates(), std::vector{one_node_tree("x")});
    EXPECT_TRUE(seen.requests.empty());
}

TEST(AccessRoles, SemanticIdsMapByTheTableAndTheRestAreContainers) {
    // Covers the first and last ids of the table, the first id past it and the largest id.
    const std::pair<int, Role> rows[] = {{0, Role::Button},
                                         {1, Role::TextInput},
                                         {13, Role::MenuBar},
                                         {24, Role::Alert},
                                         {29, Role::MultilineTextInput},
                                         {31, Role::Splitter},
                                         {32, Role::GenericContainer},
                                         {255, Role::GenericContainer}};
    for (const auto& [id, role] : rows) {
        SCOPED_TRACE(id);
        EXPECT_EQ(role_for_semantics(static_cast<std::uint8_t>(id)), role);
    }
}

}  // namespace
}  // namespace vossmer::access
