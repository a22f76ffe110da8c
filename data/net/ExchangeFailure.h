#pragma once

namespace net {

// Why an exchange with the web service failed.
enum class ExchangeFailure {
    None,
    Refused,     // the service was reached but gave no 2xx reply (an error status, a broken or cut reply)
    Unreachable, // no connection could be made, or no reply came within the time-out
};

}
