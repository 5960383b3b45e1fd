#pragma once

#include "model/errors.h"

// A failure talking to an analyzer. The kind lets the CLI and the windows word it and tests
// tell refused logins from absent analyzers; the message is one line and never holds a password.
class VDeviceError : public VError {
public:
    enum class Kind { LoginRefused, Unreachable, TimedOut, MissingFile, UnsafeName, Transfer };
    VDeviceError(Kind kind, QString message) : VError(std::move(message)), kind_(kind) {}
    Kind GetKind() const noexcept { return kind_; }

private:
    Kind kind_;
};
