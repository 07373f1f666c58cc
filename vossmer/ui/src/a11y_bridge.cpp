/*
 * Maps an access::Action value to the AccessibilityAction with the same name, with one case for
 * each enumerator.
 */
#include "vossmer-ui/a11y_bridge.hpp"

namespace vossmer::ui {

AccessibilityAction accion_de_puente(access::Action action) {
    switch (action) {
        case access::Action::Click:
            return AccessibilityAction::Click;
        case access::Action::Focus:
            return AccessibilityAction::Focus;
        case access::Action::Blur:
            return AccessibilityAction::Blur;
        case access::Action::Collapse:
            return AccessibilityAction::Collapse;
        case access::Action::Expand:
            return AccessibilityAction::Expand;
        case access::Action::ScrollIntoView:
            return AccessibilityAction::ScrollIntoView;
        case access::Action::SetValue:
            return AccessibilityAction::SetValue;
        case access::Action::Other:
            return AccessibilityAction::Other;
    }
    // Reached only by a value outside the listed enumerators, such as one made by a cast; it maps
    // to Other, like the explicit Other case.
    return AccessibilityAction::Other;
}

}  // namespace vossmer::ui
