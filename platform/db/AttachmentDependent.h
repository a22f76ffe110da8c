#pragma once

namespace fb {

class Attachment;

// Something that holds engine handles of an attachment (a transaction, a statement, an
// event listener). It is known to its attachment from construction to destruction, and
// the attachment tells it to let go before it detaches. A moved object's new home is
// known to the same attachment.
class AttachmentDependent
{
public:
    virtual void releaseBeforeDetach() = 0;

    Attachment &attachment() const { return *attachment_; }

protected:
    explicit AttachmentDependent(Attachment &attachment);
    AttachmentDependent(const AttachmentDependent &other);            // for moves
    AttachmentDependent &operator=(const AttachmentDependent &other); // for moves
    ~AttachmentDependent();

private:
    Attachment *attachment_;
};

} // namespace fb
