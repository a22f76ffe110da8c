#pragma once

namespace fb {
class Statement;
}

// The connection's stock snapshot, filled on its first read after a login rather than
// at the login: the login asks for a fill, the first reader runs it once.
class AssortimentFill
{
public:
    explicit AssortimentFill(fb::Statement &fill) : fill_(fill) {}

    // The snapshot is filled (or merged) before its next read.
    void requestFill() { due_ = true; }
    bool due() const { return due_; }
    // Before a read of the snapshot: the fill asked for, once.
    void ensureFilled();
    // Fills (merges) now and commits retaining; a failed fill stays due.
    void fill();

private:
    fb::Statement &fill_;
    bool due_ = false;
};
