/*
 * Copies a message's metadata into plain values, with names decoded through the codec, so later
 * code reads columns and parameters without further engine calls.
 */
#include "platform/db/MessageLayout.h"
#include "platform/db/Status.h"
#include "platform/db/TextCodec.h"

namespace fb {

MessageLayout MessageLayout::describe(Firebird::IMessageMetadata *metadata, Status &status, TextCodec &codec)
{
    MessageLayout layout;
    // A null metadata gives an empty layout with length 0.
    if (!metadata)
        return layout;
    const unsigned count = metadata->getCount(&status);
    layout.fields.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        FieldInfo field;
        field.name = codec.decode(metadata->getAlias(&status, i));
        field.relation = codec.decode(metadata->getRelation(&status, i));
        // Clearing the low bit removes the nullable flag, so one type value stands for both the
        // nullable and the non-null form of a type.
        field.type = metadata->getType(&status, i) & ~1u;
        field.subType = metadata->getSubType(&status, i);
        field.scale = metadata->getScale(&status, i);
        field.length = metadata->getLength(&status, i);
        field.charset = metadata->getCharSet(&status, i);
        field.offset = metadata->getOffset(&status, i);
        field.nullOffset = metadata->getNullOffset(&status, i);
        layout.fields.push_back(field);
    }
    layout.length = metadata->getMessageLength(&status);
    return layout;
}

} // namespace fb
