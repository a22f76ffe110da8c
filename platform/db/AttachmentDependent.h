#pragma once

namespace fb {

class Attachment;

// Something that holds engine handles of an attachment (a transaction, a statement, an
// event listener). It is known to its attachment from construction to destruction, and
// the attachment tells it to let go before it detaches. A moved object's new home is
// known to the same attachment. Joining and leaving allocate nothing (the attachment's
// list is linked through its dependents), so they never throw and moves need not.
class AttachmentDependent
{
public:
    virtual void releaseBeforeDetach() = 0;

    Attachment &attachment() const { return *attachment_; }

protected:
    explicit AttachmentDependent(Attachment &attachment) noexcept;
    AttachmentDependent(const AttachmentDependent &other) noexcept;            // for moves
    AttachmentDependent &operator=(const AttachmentDependent &other) noexcept; // for moves
    ~AttachmentDependent();

private:
    friend class Attachment;

    Attachment *attachment_;
    AttachmentDependent *previous_ = nullptr; // in the attachment's list
    AttachmentDependent *next_ = nullptr;
};

} // namespace fb
