#pragma once

namespace invoice {

// The steps of one file's import. With KVIRON_KILL_AT_IMPORT_STEP=N in the environment
// the process is killed at step N, as a crash or a power cut would end it (tests of what
// the next run finds).
enum class ImportStep {
    HeaderStored = 1, // the document's row written, no line yet
    LinesWritten = 2, // a call of lines written, more may come
    FileStored = 3,   // every row written, not committed
    Committed = 4,    // committed; the file not removed yet
};

void passImportStep(ImportStep step);

}
