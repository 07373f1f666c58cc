#pragma once
// The name of the application's handle to the UI thread, without the runtime:
// headers that only pass a handle along include this; sources that post,
// spawn or make one include <vossmer-ui/handle.hpp> as well.

namespace vossmer::ui {
template <class Msg>
class Handle;
}

namespace florvane {

struct Msg;
using AppHandle = vossmer::ui::Handle<Msg>;

}  // namespace florvane
