/*
 * Keeps one free notification on the watched component, moving it on each Watch call and clearing
 * the pointer once that component is removed.
 */
#include "classlib/ComponentRef.h"

namespace nvqb {

NV_IMPLEMENT_CLASS(TComponentWatch, TComponent)

void TComponentWatch::Watch(TComponent *component)
{
    if (component == FWatched)
        return;
    if (FWatched)
        RemoveFreeNotification(FWatched);
    FWatched = component;
    if (component)
        FreeNotification(component);
}

void TComponentWatch::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove || !component || component != FWatched)
        return;
    // Cleared before OnFreed runs, so the handler already reads nil.
    FWatched = nullptr;
    if (OnFreed)
        OnFreed();
}

} // namespace nvqb
