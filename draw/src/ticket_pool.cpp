#include "ticket_pool.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/random.h"

namespace draw {
namespace {

// The number whose canonical decimal text `text` is, when that number lies in 1..n.
std::optional<std::int32_t> TicketNumber(std::string_view text, std::int32_t n) {
  if (text.empty() || text.size() > 10 || text.front() < '1' || text.front() > '9') {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value > n) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string DecimalText(std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

}  // namespace

void TicketPool::BuildTicketPool(std::int32_t n) {
  Clear();
  n_ = std::max<std::int32_t>(n, 0);
}

void TicketPool::RemoveTicket(std::string_view ticket) {
  if (const auto number = TicketNumber(ticket, n_)) pending_.push_back(*number);
}

std::optional<std::int32_t> TicketPool::NumberOf(std::string_view ticket) const {
  return TicketNumber(ticket, n_);
}

void TicketPool::RemoveNumbers(std::vector<std::int32_t> numbers) {
  std::erase_if(numbers, [this](std::int32_t number) { return number < 1 || number > n_; });
  numbers.shrink_to_fit();  // the pool keeps 4 bytes a removal, and no more
  if (pending_.empty()) {
    pending_ = std::move(numbers);  // taken over, not copied
  } else {
    pending_.insert(pending_.end(), numbers.begin(), numbers.end());
  }
}

void TicketPool::Settle() const {
  if (pending_.empty()) return;
  const auto middle = static_cast<std::ptrdiff_t>(removed_.size());
  removed_.insert(removed_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  std::sort(removed_.begin() + middle, removed_.end());
  std::inplace_merge(removed_.begin(), removed_.begin() + middle, removed_.end());
  // A number removed twice was a member only the first time.
  removed_.erase(std::unique(removed_.begin(), removed_.end()), removed_.end());
}

std::int32_t TicketPool::Size() const {
  Settle();
  return n_ - static_cast<std::int32_t>(removed_.size());
}

bool TicketPool::Contains(std::string_view ticket) const {
  const auto number = TicketNumber(ticket, n_);
  if (!number) return false;
  Settle();
  return !std::binary_search(removed_.begin(), removed_.end(), *number);
}

std::string TicketPool::MemberAt(std::int32_t position) const {
  Settle();
  // removed_[i] - (i + 1) members lie below removed_[i], and that count never decreases with i.
  // The member at `position` has exactly the removed numbers below it that leave fewer than
  // `position` members below themselves.
  std::size_t below = 0;
  std::size_t count = removed_.size();
  while (count > 0) {
    const std::size_t half = count / 2;
    const std::size_t i = below + half;
    if (static_cast<std::int64_t>(removed_[i]) - static_cast<std::int64_t>(i + 1) < position) {
      below = i + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return DecimalText(static_cast<std::int32_t>(position + static_cast<std::int64_t>(below)));
}

std::string TicketPool::PickRandomTicket() const {
  return MemberAt(platform::RandomInteger(1, Size()));
}

void TicketPool::Clear() {
  n_ = 0;
  std::vector<std::int32_t>().swap(removed_);
  std::vector<std::int32_t>().swap(pending_);
}

}  // namespace draw
