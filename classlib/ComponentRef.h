#pragma once
// A reference to a component, held by an object that is no component itself
// (a metadata container, a frame): it reads nil once the component is freed,
// however it goes (Free, delete, its owner's end), and the holder may be told.
// Components refer to each other through FreeNotification; this reference
// asks for it on a small component of its own.
#include "classlib/Component.h"

#include <functional>

namespace nvqb {

// The component that watches one other component for its end.
class TComponentWatch : public TComponent {
    NV_DECLARE_CLASS(TComponentWatch)
public:
    TComponentWatch() : TComponent(nullptr) {}

    TComponent *Watched() const { return FWatched; }
    // Watches the component (nil: none) instead of the one before.
    void Watch(TComponent *component);
    // Called after a watched component that is being freed was dropped.
    std::function<void()> OnFreed;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    TComponent *FWatched = nullptr;
};

template <class T> class TComponentRef {
public:
    TComponentRef() : FWatch(Create<TComponentWatch>()) {}
    TComponentRef(const TComponentRef &) = delete;
    TComponentRef &operator=(const TComponentRef &) = delete;

    T *get() const { return static_cast<T *>(FWatch->Watched()); }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset(T *component = nullptr) { FWatch->Watch(component); }
    // Called once the referenced component is freed (the reference is then
    // nil); not called by reset.
    void SetOnFreed(std::function<void()> handler) { FWatch->OnFreed = std::move(handler); }

private:
    TOwned<TComponentWatch> FWatch;
};

} // namespace nvqb
