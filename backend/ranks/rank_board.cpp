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
  auto& slot = boards_[statistic];
  if (!slot) slot = std::make_unique<Slot>();
  return *slot;
}

}  // namespace backend::ranks
