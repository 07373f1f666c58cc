/*
 * Maps view semantic ids to roles; ids above Splitter (31) become GenericContainer.
 */
#include "vossmer-access/node.hpp"

namespace vossmer::access {

Role role_for_semantics(std::uint8_t id) {
    if (id > static_cast<std::uint8_t>(Role::Splitter)) return Role::GenericContainer;
    return static_cast<Role>(id);
}

}  // namespace vossmer::access
