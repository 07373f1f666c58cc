#pragma once
// The handling of a message that has no handler of its own yet: the model stays
// as it was (the plan-request tail still runs after it).

#include <florvane-app/model.hpp>
#include <florvane-app/update.hpp>

namespace florvane {

template <class M>
Model on_msg(Model model, const M&, const AppHandle&) {
    return model;
}

}  // namespace florvane
