#include "backend/auth/ticket_book.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "backend/auth/crypto.hpp"

namespace {

using backend::TimePoint;
using backend::auth::TicketBook;
using backend::auth::TicketCheck;
using std::chrono::hours;

TEST(TicketBookTest, LongExpiredTicketsAreForgottenAsNewOnesArrive) {
  TicketBook book(hours(24));
  const TimePoint start{};
  // One ticket per "hour" of a long-running server, each good for two hours.
  constexpr int kLogins = 5000;
  for (int i = 0; i < kLogins; ++i) {
    const TimePoint now = start + hours(i);
    book.add(backend::auth::sha256("ticket-" + std::to_string(i)), i, now + hours(2), now);
  }
  const TimePoint now = start + hours(kLogins - 1);

  // The newest is valid, one expired a few hours ago is still known as expired, and one that
  // expired long before the memory window is gone: the book does not keep every login.
  EXPECT_EQ(book.check("ticket-" + std::to_string(kLogins - 1), now).status, TicketCheck::Status::Valid);
  EXPECT_EQ(book.check("ticket-" + std::to_string(kLogins - 1), now).player, kLogins - 1);
  EXPECT_LT(book.size(), static_cast<std::size_t>(kLogins / 2));
  EXPECT_EQ(book.check("ticket-0", now).status, TicketCheck::Status::Unknown);
}

TEST(TicketBookTest, RecentlyExpiredTicketsStillAnswerExpired) {
  TicketBook book(hours(24));
  const TimePoint start{};
  book.add(backend::auth::sha256("old"), 7, start + hours(1), start);
  // Enough logins to trigger sweeps, all within the memory window of "old"'s expiry.
  for (int i = 0; i < 3000; ++i)
    book.add(backend::auth::sha256(std::string("t").append(std::to_string(i))), i, start + hours(3), start + hours(2));
  const TicketCheck check = book.check("old", start + hours(2));
  EXPECT_EQ(check.status, TicketCheck::Status::Expired);
  EXPECT_EQ(check.player, 7);
}

}  // namespace
