#include "AttachmentDependent.h"
#include "Attachment.h"

namespace fb {

AttachmentDependent::AttachmentDependent(Attachment &attachment) : attachment_(&attachment)
{
    attachment_->addDependent(this);
}

AttachmentDependent::AttachmentDependent(const AttachmentDependent &other) : AttachmentDependent(*other.attachment_)
{
}

AttachmentDependent &AttachmentDependent::operator=(const AttachmentDependent &other)
{
    if (attachment_ != other.attachment_) {
        attachment_->removeDependent(this);
        attachment_ = other.attachment_;
        attachment_->addDependent(this);
    }
    return *this;
}

AttachmentDependent::~AttachmentDependent()
{
    attachment_->removeDependent(this);
}

} // namespace fb
