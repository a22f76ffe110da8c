#pragma once
#include <utility>

namespace sys {

// A process-wide service: the real implementation `Real` unless a test has put
// another one in place. Used from the UI thread only.
template <class Service, class Real>
class ServiceSlot final
{
public:
    static Service &get() { return installed() ? *installed() : real(); }

    // Puts `service` in place (nullptr restores the real one); returns the previous one.
    static Service *replace(Service *service) { return std::exchange(installed(), service); }

private:
    static Service *&installed()
    {
        static Service *service = nullptr;
        return service;
    }
    static Service &real()
    {
        static Real service;
        return service;
    }
};

// A fake that is the slot's service for as long as it lives.
template <class Slot, class Fake>
class ScopedFake : public Fake
{
public:
    template <class... Args>
    explicit ScopedFake(Args &&...args) : Fake(std::forward<Args>(args)...)
    {
        previous_ = Slot::replace(this);
    }
    ~ScopedFake() { Slot::replace(previous_); }
    ScopedFake(const ScopedFake &) = delete;
    ScopedFake &operator=(const ScopedFake &) = delete;

private:
    decltype(Slot::replace(nullptr)) previous_ = nullptr;
};

}
