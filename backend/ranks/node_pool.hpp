// Fixed-size chunks of tree nodes addressed by 32-bit indices, for RankIndex.
// Chunks never move, so growing the pool copies nothing and costs at most one chunk of slack,
// which keeps a large board's memory close to its live nodes and avoids copy pauses under a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace backend::ranks {

template <class Node, std::size_t kChunkNodes>
class NodePool {
  static_assert((kChunkNodes & (kChunkNodes - 1)) == 0, "chunk size must be a power of two");

 public:
  // A node, value-initialised; freed indices are reused first so the pool stays dense.
  std::uint32_t make() {
    std::uint32_t index = 0;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (made_ == chunks_.size() * kChunkNodes) chunks_.push_back(std::make_unique<Node[]>(kChunkNodes));
      index = made_++;
    }
    (*this)[index] = Node{};
    return index;
  }

  void release(std::uint32_t index) { free_.push_back(index); }

  Node& operator[](std::uint32_t index) { return chunks_[index / kChunkNodes][index % kChunkNodes]; }
  const Node& operator[](std::uint32_t index) const {
    return chunks_[index / kChunkNodes][index % kChunkNodes];
  }

  void clear() {
    chunks_.clear();
    free_.clear();
    made_ = 0;
  }

  std::size_t live() const { return made_ - free_.size(); }

  std::size_t memory_bytes() const {
    return chunks_.size() * kChunkNodes * sizeof(Node) + chunks_.capacity() * sizeof(chunks_[0]) +
           free_.capacity() * sizeof(std::uint32_t);
  }

 private:
  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::vector<std::uint32_t> free_;
  std::uint32_t made_ = 0;
};

}  // namespace backend::ranks
