#pragma once
#include <QString>

// What the data module reports while it opens, creates or upgrades the database:
// the step in words and the run through the upgrade script. The database-opening
// window implements it and registers itself while it exists.
class IOpeningProgress
{
public:
    virtual ~IOpeningProgress() = default;
    virtual void showInfo(const QString &text) = 0;
    // Starts a run of `maximum` steps at zero.
    virtual void startSteps(int maximum) = 0;
    // One step further, shown at once.
    virtual void step() = 0;
    // Back at zero.
    virtual void endSteps() = 0;
};

namespace openingprogress {

// The registered progress, else nullptr.
IOpeningProgress *current();
void setCurrent(IOpeningProgress *progress);
// Clears the registration when it is `progress`.
void release(const IOpeningProgress *progress);

}
