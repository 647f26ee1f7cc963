// Errors are values: a Status, or a Result<T> holding a value or an error. Each error carries a
// code that callers decide on, and a message for people. The operating-system layer makes them,
// and the engine hands them on across its boundary (jet/result.h names them there).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace os {

// What kind of failure an error is; callers choose their reaction and their message by it.
enum class ErrorCode : std::uint8_t {
  kIo,           // the operating system refused a read, write or flush
  kNotFound,     // no such file or table
  kInUse,        // another connection or process holds the file or its lock
  kDamaged,      // the file's content is not what the format allows
  kUnsupported,  // a valid file or request of a kind the engine does not handle
  kReadOnly,     // the file or its folder may not be written
  kNoSpace,      // the volume is full
};

struct Error {
  std::string message;
  ErrorCode code = ErrorCode::kIo;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error)  // NOLINT: implicit by design
      : error_(std::make_unique<Error>(std::move(error))) {}
  Status(const Status& other)
      : error_(other.error_ ? std::make_unique<Error>(*other.error_) : nullptr) {}
  Status& operator=(const Status& other) {
    if (this != &other) error_ = other.error_ ? std::make_unique<Error>(*other.error_) : nullptr;
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;
  static Status Ok() { return {}; }

  bool ok() const { return error_ == nullptr; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return error_ ? error_->message : NoMessage(); }
  // Meaningful only for a failed status.
  ErrorCode code() const { return error_ ? error_->code : ErrorCode::kIo; }
  Error error() const { return error_ ? *error_ : Error{}; }

 private:
  static const std::string& NoMessage() {
    static const std::string none;
    return none;
  }
  // Null on success, by far the common case: a row read returns many statuses, and each then
  // costs a pointer rather than a string.
  std::unique_ptr<Error> error_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit by design
  // A failed status; passing an ok one is a programming error and yields an I/O error.
  Result(const Status& status)  // NOLINT: implicit by design
      : state_(status.ok() ? Error{"no value", ErrorCode::kIo} : status.error()) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const std::string& message() const { return std::get<Error>(state_).message; }
  ErrorCode code() const { return std::get<Error>(state_).code; }
  Status status() const { return ok() ? Status::Ok() : Status(std::get<Error>(state_)); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace os
