/*
 * Finds each statistic's board under a shared map lock and makes an absent one under an exclusive
 * lock. Once report_to() has set a profile table, a new board is linked to it before any caller
 * can see it.
 */
#include "backend/ranks/rank_board.hpp"

namespace backend::ranks {

RankIndex& RankBoard::index(const std::string& statistic) { return find_or_make(statistic).index; }

std::size_t RankBoard::statistic_count() const {
  std::shared_lock lock(boards_mutex_);
  return boards_.size();
}

const RankBoard::Slot* RankBoard::find(const std::string& statistic) const {
  std::shared_lock lock(boards_mutex_);
  const auto it = boards_.find(statistic);
  return it == boards_.end() ? nullptr : it->second.get();
}

RankBoard::Slot& RankBoard::find_or_make(const std::string& statistic) {
  {
    std::shared_lock lock(boards_mutex_);
    if (const auto it = boards_.find(statistic); it != boards_.end()) return *it->second;
  }
  std::unique_lock lock(boards_mutex_);
  // Another thread may have made the slot between the two locks, so it is looked up again; a null
  // pointer means it is still to be made.
  auto& slot = boards_[statistic];
  if (!slot) {
    slot = std::make_unique<Slot>();
    if (profiles_ != nullptr) slot->index.report_to(profiles_, profiles_->statistic_key(statistic));
  }
  return *slot;
}

void RankBoard::report_to(ProfileTable& profiles) {
  std::unique_lock lock(boards_mutex_);
  profiles_ = &profiles;
  for (auto& [statistic, slot] : boards_) {
    std::unique_lock board_lock(slot->mutex);
    slot->index.report_to(&profiles, profiles.statistic_key(statistic));
  }
}

}  // namespace backend::ranks
