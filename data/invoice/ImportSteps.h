#pragma once

namespace invoice {

// The steps of one file's import, each passed to the step hook when one is set.
enum class ImportStep {
    HeaderStored = 1, // the document's row written, no line yet
    LinesWritten = 2, // a call of lines written, more may come
    FileStored = 3,   // every row written, not committed
    Committed = 4,    // committed; the file not removed yet
    LinesRead = 5,    // on the reading thread: a batch of lines read ahead of the writes
    Removing = 6,     // a file imported or of the closed period, about to leave the folder
};

// Called at every step, on the thread that passes it; none by default. Tests end the
// process there, as a crash or a power cut would, to see what the next run finds.
using ImportStepHook = void (*)(ImportStep);
void setImportStepHook(ImportStepHook hook);

void passImportStep(ImportStep step);

}
