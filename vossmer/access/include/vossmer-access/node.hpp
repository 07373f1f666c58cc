#pragma once
// The records of the accessibility bridge: one node of a window's tree, and
// the update that hands a tree (or part of one) to the listening clients.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossmer::access {

using NodeId = std::uint64_t;

// The bridge roles: the 32 semantic roles of the view nodes in their id
// order, then the two the runtime uses itself.
enum class Role : std::uint8_t {
    Button,
    TextInput,
    Heading,
    CheckBox,
    Label,
    Link,
    MenuItem,
    Tab,
    Image,
    Slider,
    Group,
    TabList,
    Toolbar,
    MenuBar,
    Menu,
    List,
    ListItem,
    Tree,
    TreeItem,
    Table,
    Row,
    Cell,
    ColumnHeader,
    ProgressIndicator,
    Alert,
    Status,
    Tooltip,
    Switch,
    Dialog,
    MultilineTextInput,
    Terminal,
    Splitter,
    GenericContainer,
    Window,
};

// The role of a view node's semantic role id: 0 to 31 by the table above;
// any other id (32 means none) is `GenericContainer`.
Role role_for_semantics(std::uint8_t id);

// What a client may ask a node to do.
enum class Action : std::uint8_t { Click, Focus, Blur, Collapse, Expand, ScrollIntoView, SetValue, Other };

// A rectangle in the window's pixels.
struct Bounds {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool operator==(const Bounds&) const = default;
};

struct Node {
    Role role = Role::GenericContainer;
    std::optional<std::string> label;
    std::optional<std::string> description;
    std::optional<std::string> value;
    std::optional<Bounds> bounds;
    std::vector<NodeId> children;
    std::optional<bool> toggled;
    std::optional<bool> expanded;
    bool disabled = false;
    bool read_only = false;
    bool required = false;
    std::vector<Action> actions;
    bool operator==(const Node&) const = default;
};

// The tree's root, given with a full tree.
struct TreeInfo {
    NodeId root = 0;
    bool operator==(const TreeInfo&) const = default;
};

struct TreeUpdate {
    std::vector<std::pair<NodeId, Node>> nodes;
    std::optional<TreeInfo> tree;
    NodeId focus = 0;
    bool operator==(const TreeUpdate&) const = default;
};

// An action a client asks for, with its data (the text of a SetValue).
struct ActionRequest {
    NodeId target = 0;
    Action action = Action::Click;
    std::optional<std::string> data;
    bool operator==(const ActionRequest&) const = default;
};

}  // namespace vossmer::access
