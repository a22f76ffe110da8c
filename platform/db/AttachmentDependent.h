#pragma once

namespace fb {

// Something that holds engine handles of an attachment (a transaction, a statement, an
// event listener). The attachment tells it to let go before it detaches.
class AttachmentDependent
{
public:
    virtual void releaseBeforeDetach() = 0;

protected:
    ~AttachmentDependent() = default;
};

} // namespace fb
