#pragma once

#include <QString>
#include <exception>
#include <string>

// Every failure the core raises derives from VError and carries a message fit for the user.
class VError : public std::exception {
public:
    explicit VError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// An index outside a model list.
class VRangeError : public VError {
public:
    using VError::VError;
};

// A file whose content does not match its format.
class VFormatError : public VError {
public:
    using VError::VError;
};

// A text that does not convert to the number or date it should hold.
class VConversionError : public VError {
public:
    using VError::VError;
};

// Long work stopped by the user.
class VCancelled : public VError {
public:
    VCancelled() : VError(QStringLiteral("Cancelled.")) {}
};
