/*
 * Turns engine status errors into fb::Error: checkException builds the error, then resets the
 * status and its dirty flag before throwing, so the object can be reused.
 */
#include "platform/db/Status.h"

namespace fb {

Status::Status(const Client &client, TextCodec *codec) : BaseStatusWrapper(client.master()->getStatus()), client_(client), codec_(codec) {}

Status::~Status() { status->dispose(); }

void Status::checkException(Status *self)
{
    if (self->dirty && (self->getState() & IStatus::STATE_ERRORS)) {
        Error error = self->client_.errorFrom(self->status, self->codec_);
        self->status->init();
        self->dirty = false;
        throw error;
    }
}

} // namespace fb
