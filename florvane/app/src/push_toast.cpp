/*
 * Adds toasts to the model and starts each one's expiry job. raise_toast takes the next id and
 * builds a success, error or info toast with the standard life; Warning is shown as info.
 */
#include "florvane-app/push_toast.hpp"

#include <florvane-app/jobs.hpp>

#include <utility>

namespace florvane {

void push_toast(Model& model, const AppHandle& handle, vossmer::controls::Toast toast) {
    // The id is read before the toast is moved into the list.
    const std::uint64_t id = toast.id;
    model.toasts.push_back(std::move(toast));
    // Uses the model's own clock when set, otherwise the system frame clock.
    start_toast_expiry(handle, id,
                       model.toast_clock ? model.toast_clock : vossmer::motion::system_frame_clock());
}

void raise_toast(Model& model, const AppHandle& handle, vossmer::controls::ToastKind kind, std::string text) {
    using vossmer::controls::Toast;
    using vossmer::controls::ToastKind;
    const std::uint64_t id = model.next_toast_id++;
    switch (kind) {
        case ToastKind::Success:
            return push_toast(model, handle, Toast::success(id, std::move(text), kToastLife));
        case ToastKind::Error:
            return push_toast(model, handle, Toast::error(id, std::move(text), kToastLife));
        case ToastKind::Info:
        case ToastKind::Warning:
            break;
    }
    push_toast(model, handle, Toast::info(id, std::move(text), kToastLife));
}

}  // namespace florvane
