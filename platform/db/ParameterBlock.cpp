/*
 * Forwards each call to the engine's builder with the stored status, so tag, text and number calls
 * chain and length() and data() read the finished buffer.
 */
#include "platform/db/ParameterBlock.h"
#include "platform/db/Client.h"
#include "platform/db/Status.h"

namespace fb {

// Only the status address is kept, so the Status must outlive the block; the builder starts with
// no initial buffer.
ParameterBlock::ParameterBlock(const Client &client, Status &status, unsigned kind)
    : status_(&status), builder_(client.util()->getXpbBuilder(&status, kind, nullptr, 0))
{}

ParameterBlock &ParameterBlock::tag(unsigned char tag)
{
    builder_->insertTag(status_, tag);
    return *this;
}

ParameterBlock &ParameterBlock::text(unsigned char tag, const QString &value)
{
    // The temporary UTF-8 array lives until the end of this full expression, while insertString
    // reads it.
    builder_->insertString(status_, tag, value.toUtf8().constData());
    return *this;
}

ParameterBlock &ParameterBlock::number(unsigned char tag, int value)
{
    builder_->insertInt(status_, tag, value);
    return *this;
}

unsigned ParameterBlock::length() { return builder_->getBufferLength(status_); }

const unsigned char *ParameterBlock::data() { return builder_->getBuffer(status_); }

} // namespace fb
