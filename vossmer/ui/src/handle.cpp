/*
 * Runs a body on a new suite job thread labelled "vossmer-ui".
 */
#include "vossmer-ui/handle.hpp"

#include <suite-base/job_thread.hpp>

namespace vossmer::ui::detail {

void start_detached(std::move_only_function<void()> body) {
    suite::start_job_thread("vossmer-ui", std::move(body));
}

}  // namespace vossmer::ui::detail
