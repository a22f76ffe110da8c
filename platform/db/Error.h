#pragma once
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace fb {

// The one exception of the layer: an engine error (codes of its status vector and its
// message text) or an error found by the layer itself (no codes).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, std::vector<std::intptr_t> gdsCodes = {}, int sqlCode = 0, QString sqlState = {});

    const QString &message() const { return message_; }
    // isc_arg_gds codes in status order, e.g. isc_unique_key_violation.
    const std::vector<std::intptr_t> &gdsCodes() const { return gdsCodes_; }
    std::intptr_t primaryCode() const { return gdsCodes_.empty() ? 0 : gdsCodes_.front(); }
    bool hasCode(std::intptr_t gdsCode) const;
    int sqlCode() const { return sqlCode_; }
    const QString &sqlState() const { return sqlState_; }

private:
    QString message_;
    std::vector<std::intptr_t> gdsCodes_;
    int sqlCode_;
    QString sqlState_;
};

} // namespace fb
