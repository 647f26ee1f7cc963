// The ticket pool: the ordered list of the ticket numbers still available for a draw.
//
// Members are the decimal texts "1" to "N" (no sign, no leading zeros), in ascending order, less
// the ones removed; positions are 1-based and a removal closes the gap. The pool is held as N and
// the sorted set of removed numbers, so its memory and its build time grow with the removals, not
// with N, and position -> member is a count of the removed numbers below it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace draw {

class TicketPool {
 public:
  // Makes the pool "1" to "N" in ascending order; N of 0 or less leaves it empty. The program
  // builds its pool once, on the empty pool.
  void BuildTicketPool(std::int32_t n);

  // Removes the member whose text equals `ticket` byte for byte, if there is one; otherwise the
  // pool is unchanged ("07" and " 7" equal no member). The caller is not told which happened.
  void RemoveTicket(std::string_view ticket);

  // The number whose text `ticket` is, when the pool was built with a member of that text (its
  // decimal text from 1 to N), whether or not it has been removed since.
  std::optional<std::int32_t> NumberOf(std::string_view ticket) const;
  // Removes the members of these numbers, as RemoveTicket of their texts in this order would: a
  // number already removed removes nothing. For many removals at once (the stored winners).
  void RemoveNumbers(std::vector<std::int32_t> numbers);

  // The member at a position from RandomInteger(1, size). The pool must not be empty.
  std::string PickRandomTicket() const;

  std::int32_t Size() const;
  bool Contains(std::string_view ticket) const;
  // The member at `position`, 1 to Size().
  std::string MemberAt(std::int32_t position) const;

  // Releases everything; the pool is empty afterwards.
  void Clear();

 private:
  // Brings the removals made since the last query into `removed_`.
  void Settle() const;

  std::int32_t n_ = 0;
  // Removed numbers, ascending and distinct, each in 1..n_.
  mutable std::vector<std::int32_t> removed_;
  // Removals not yet merged into `removed_`: a start-up removes many winners in a row, and merging
  // them once keeps that linear in their number.
  mutable std::vector<std::int32_t> pending_;
};

}  // namespace draw
