#pragma once
#include "platform/db/Handle.h"
#include <QString>
#include <firebird/Interface.h>

namespace fb {

class Client;
class Status;

// A parameter block for the engine (attachment, transaction, service attach or start),
// built through the engine's own builder. Move-only.
//
//     ParameterBlock tpb(client, status, Firebird::IXpbBuilder::TPB);
//     tpb.tag(isc_tpb_write).tag(isc_tpb_read_committed);
//     attachment->startTransaction(&status, tpb.length(), tpb.data());
class ParameterBlock final
{
public:
    ParameterBlock(const Client &client, Status &status, unsigned kind);

    ParameterBlock &tag(unsigned char tag);
    ParameterBlock &text(unsigned char tag, const QString &value); // as UTF-8
    ParameterBlock &number(unsigned char tag, int value);

    unsigned length();
    const unsigned char *data();

private:
    Status *status_;
    Handle<Firebird::IXpbBuilder> builder_;
};

} // namespace fb
