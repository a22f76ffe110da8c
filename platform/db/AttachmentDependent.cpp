/*
 * Keeps each dependent listed by exactly one attachment from construction to destruction. Copy
 * construction and assignment, used for moves, join the source's attachment, and assignment leaves
 * the old list only when the attachment differs.
 */
#include "platform/db/AttachmentDependent.h"
#include "platform/db/Attachment.h"

namespace fb {

AttachmentDependent::AttachmentDependent(Attachment &attachment) noexcept : attachment_(&attachment) { attachment_->addDependent(this); }

// The copy joins as a new list member and never takes over the source's links.
AttachmentDependent::AttachmentDependent(const AttachmentDependent &other) noexcept : AttachmentDependent(*other.attachment_) {}

AttachmentDependent &AttachmentDependent::operator=(const AttachmentDependent &other) noexcept
{
    if (attachment_ != other.attachment_) {
        attachment_->removeDependent(this);
        attachment_ = other.attachment_;
        attachment_->addDependent(this);
    }
    return *this;
}

AttachmentDependent::~AttachmentDependent() { attachment_->removeDependent(this); }

} // namespace fb
