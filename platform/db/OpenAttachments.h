#pragma once

namespace fb {

class Attachment;

// The attachments open in this process. An exit() while one is still open (the
// display connection lost: the toolkit calls exit() from its event loop) detaches
// them and ends the process without the client library's exit handler, whose
// engine shutdown can spin for ever while the process holds locks every program
// on the database waits for. Detaching first releases the locks, so the others
// need not wait for the engine to find the process dead; a detach that does not
// end within seconds is given up and the process ends all the same.
class OpenAttachments final
{
public:
    // The first call puts the exit handler in place; it comes after the client
    // library's own (loaded by the first attachment), so it runs before it.
    static void opened(Attachment *attachment);
    static void closed(Attachment *attachment);
};

} // namespace fb
