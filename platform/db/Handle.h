#pragma once
#include <firebird/Interface.h>
#include <type_traits>
#include <utility>

namespace fb {

// Owns one interface of the engine. When the owner lets go, a builder or status is
// disposed and anything else (attachment, transaction, statement, cursor, metadata,
// blob, service, events, callback) is released. Move-only.
//
// The engine's closing calls (detach, commit, rollback, free, close, cancel) release
// the interface themselves on success; end() and endOrDrop() run such a call.
template <class T>
class Handle final
{
public:
    Handle() noexcept = default;
    explicit Handle(T *object) noexcept : object_(object) {}
    Handle(Handle &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Handle &operator=(Handle &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }

    T *get() const noexcept { return object_; }
    T *operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Lets go of the current object (if any) and owns `object` instead.
    void reset(T *object = nullptr) noexcept
    {
        if (T *old = std::exchange(object_, object))
            drop(old);
    }

    // Runs the closing call `close(object)`. It throws on failure and the handle then
    // still owns the object (a failed commit leaves the transaction active).
    template <class Close>
    void end(Close &&close)
    {
        if (!object_)
            return;
        close(object_);
        object_ = nullptr;
    }

    // Runs the closing call; when it fails (a broken connection) the object is dropped
    // instead. Never throws.
    template <class Close>
    void endOrDrop(Close &&close) noexcept
    {
        T *object = std::exchange(object_, nullptr);
        if (!object)
            return;
        try {
            close(object);
        } catch (...) {
            drop(object);
        }
    }

private:
    static void drop(T *object) noexcept
    {
        if constexpr (std::is_base_of_v<Firebird::IDisposable, T>)
            object->dispose();
        else
            object->release();
    }

    T *object_ = nullptr;
};

} // namespace fb
