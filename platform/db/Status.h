#pragma once
#include "platform/db/Client.h"
#include <firebird/Interface.h>

namespace fb {

class TextCodec;

// Status wrapper for the engine's interfaces that throws fb::Error on failure.
// Reusable: each call clears it first.
class Status : public Firebird::BaseStatusWrapper<Status>
{
public:
    explicit Status(const Client &client, TextCodec *codec = nullptr);
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    static void checkException(Status *status);

private:
    const Client &client_;
    TextCodec *codec_;
};

} // namespace fb
