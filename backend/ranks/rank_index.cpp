/*
 * Keeps one board sorted in a tree of nodes, while the player table holds each player's current
 * value and sequence number, from which the search key is rebuilt. Writes change the table first,
 * then descend, noting the path, edit one leaf, and walk back up to correct the counts and split,
 * even out or merge nodes. Reads descend by key (rank) or by counts (range), and range goes on
 * along the leaf links. Table and tree must hold the same players, since size() comes from the
 * table. Nodes are indices into two pools, and height_ tells which pool an index belongs to.
 */
#include "backend/ranks/rank_index.hpp"

#include <algorithm>
#include <numeric>

namespace backend::ranks {
namespace {

// On a large board every node on the way down is a cache miss, and a binary search touches
// its lines one after another; asking for all of them at once overlaps those misses.
template <class Node>
void prefetch(const Node& node) {
  // Nodes are aligned to 64 bytes, so every step asks for a new line: 12 for a Leaf of 768 bytes,
  // 16 for an Inner of 1024.
  const auto* bytes = reinterpret_cast<const char*>(&node);
  for (std::size_t offset = 0; offset < sizeof(Node); offset += 64) __builtin_prefetch(bytes + offset);
}

// Adds the sizes from `from` up to but not including `to`; an empty range gives 0, as in rank()
// when the slot is 0.
template <class Array>
std::uint32_t sum(const Array& sizes, std::uint32_t from, std::uint32_t to) {
  return std::accumulate(sizes.begin() + from, sizes.begin() + to, std::uint32_t{0});
}

std::string describe(const Entry& e) {
  return "(player " + std::to_string(e.player) + ", value " + std::to_string(e.value) + ", reached " +
         std::to_string(e.reached) + ")";
}

}  // namespace

// The upper limits are the lengths of the node arrays. The lower limit of 4 makes half a node at
// least 2, so an inner node left with one child always counts as underfull and is rebalanced. A
// Shape of {2, 100} becomes 4 and 31.
RankIndex::RankIndex(Shape shape)
    : leaf_cap_(std::clamp<std::uint32_t>(shape.leaf_entries, 4, kMaxLeafEntries)),
      inner_cap_(std::clamp<std::uint32_t>(shape.inner_children, 4, kMaxInnerChildren)) {
  root_ = leaves_.make();
}

// An empty board still has a root leaf, because the descents index the pools with root_ without
// testing for kNone. The capacities and the link to the profiles stay as they were.
void RankIndex::clear() {
  players_.clear();
  leaves_.clear();
  inners_.clear();
  height_ = 0;
  root_ = leaves_.make();
}

// Both searches are branch-free (the step is a conditional move): their comparisons are
// unpredictable, and mispredictions would cost more than the search itself.
std::uint32_t RankIndex::child_for(const Inner& inner, const Entry& key) {
  // The number of separators low[1..count) at or below the key is the child's slot.
  if (inner.count < 2) return 0;
  // Example with four children and separators A, B, C, for a key between B and C: n is 3 and B is
  // not above the key, so base moves to B; n is 2 and C is above it, so base stays; the last test
  // adds 1 to offset 1, giving child 2, whose keys run from B up to C.
  const Entry* base = &inner.low[1];
  std::uint32_t n = inner.count - 1;
  while (n > 1) {
    const std::uint32_t half = n / 2;
    base = ranks_before(key, base[half]) ? base : base + half;
    n -= half;
  }
  return static_cast<std::uint32_t>(base - &inner.low[1]) + (ranks_before(key, *base) ? 0U : 1U);
}

// Answers the slot of the first entry that does not rank before the key: the key's own slot if
// present, else where it belongs, and leaf.count if every entry ranks before it. n shrinks alike
// whatever the comparisons say (7, 4, 2, 1), and the last candidate is tested after the loop.
std::uint32_t RankIndex::lower_bound(const Leaf& leaf, const Entry& key) {
  if (leaf.count == 0) return 0;
  const Entry* base = leaf.entries.data();
  std::uint32_t n = leaf.count;
  while (n > 1) {
    const std::uint32_t half = n / 2;
    base = ranks_before(base[half], key) ? base + half : base;
    n -= half;
  }
  return static_cast<std::uint32_t>(base - leaf.entries.data()) + (ranks_before(*base, key) ? 1U : 0U);
}

// The tree is ordered by value and sequence number, so a change of either means taking out the old
// key and inserting a new one. The old key can only be rebuilt from the record that assign() hands
// back. Repeating the same value and number leaves the tree alone and reports nothing.
void RankIndex::upsert(std::int64_t player, std::int32_t value, std::uint64_t reached) {
  const auto old = players_.assign(player, {value, reached});
  if (old) {
    if (old->value == value && old->reached == reached) return;
    erase_key({player, old->value, old->reached});
  }
  insert_key({player, value, reached});
  if (profiles_ != nullptr) profiles_->placed(statistic_, player, value);
}

// Takes the record out of the table first, as it supplies the key to remove from the tree. An
// absent player changes nothing and is not reported.
bool RankIndex::erase(std::int64_t player) {
  const auto old = players_.take(player);
  if (!old) return false;
  erase_key({player, old->value, old->reached});
  if (profiles_ != nullptr) profiles_->removed(statistic_, player);
  return true;
}

// Answered from the player table alone, without a descent.
std::optional<Entry> RankIndex::find(std::int64_t player) const {
  const auto record = players_.find(player);
  if (!record) return std::nullopt;
  return Entry{player, record->value, record->reached};
}

// Leaves and inner nodes live in separate pools, so the level decides which one the index means:
// with height_ 2, the children of level 0 are inner nodes and those of level 1 are leaves.
void RankIndex::prefetch_child(std::uint32_t level, std::uint32_t child) const {
  if (level + 1 == height_) {
    prefetch(leaves_[child]);
  } else {
    prefetch(inners_[child]);
  }
}

// Adds up the entries in all children left of the path, then the slot within the leaf. If the path
// takes slot 2 of a root whose first sizes are 20 and 25, and slot 3 of the leaf below, the
// position is 20 + 25 + 3 = 48.
std::optional<std::size_t> RankIndex::rank(std::int64_t player) const {
  const auto record = players_.find(player);
  if (!record) return std::nullopt;
  const Entry key{player, record->value, record->reached};
  std::size_t above = 0;
  std::uint32_t node = root_;
  for (std::uint32_t level = 0; level < height_; ++level) {
    const Inner& inner = inners_[node];
    const std::uint32_t slot = child_for(inner, key);
    node = inner.child[slot];
    // Asked for before the sizes are summed, so the next node loads during that work.
    prefetch_child(level, node);
    above += sum(inner.size, 0, slot);
  }
  return above + lower_bound(leaves_[node], key);
}

// Descends by counts instead of keys. For start 30 and child sizes 20, 25, 18, the first child is
// skipped, leaving offset 10, which lies within the second. The check against size() guarantees
// that the slot loop stops at a child that holds the position.
std::vector<Entry> RankIndex::range(std::size_t start, std::size_t count) const {
  if (start >= size() || count == 0) return {};
  const std::size_t wanted = std::min(count, size() - start);
  std::vector<Entry> out;
  out.reserve(wanted);
  std::size_t offset = start;
  std::uint32_t node = root_;
  for (std::uint32_t level = 0; level < height_; ++level) {
    const Inner& inner = inners_[node];
    std::uint32_t slot = 0;
    while (offset >= inner.size[slot]) offset -= inner.size[slot++];
    node = inner.child[slot];
  }
  // Only the first leaf is entered in its middle; later ones are read from slot 0. As wanted is
  // clipped to the board, the loop ends before it could follow the kNone link of the last leaf.
  while (out.size() < wanted) {
    const Leaf& leaf = leaves_[node];
    const std::size_t take = std::min<std::size_t>(leaf.count - offset, wanted - out.size());
    out.insert(out.end(), leaf.entries.begin() + static_cast<std::ptrdiff_t>(offset),
               leaf.entries.begin() + static_cast<std::ptrdiff_t>(offset + take));
    node = leaf.next;
    offset = 0;
  }
  return out;
}

// With 100 entries and a count of 10, position 50 gives start 45: five entries above the player
// and four below. Position 2 gives 0, and position 98 gives first 93, then 90 so that the window
// is full. A board smaller than the count starts at 0.
std::size_t RankIndex::around_start(std::int64_t player, std::size_t count) const {
  const auto position = rank(player);
  if (!position) return 0;
  const std::size_t above = count / 2;
  std::size_t start = *position > above ? *position - above : 0;
  if (start + count > size()) start = size() > count ? size() - count : 0;
  return start;
}

std::vector<Entry> RankIndex::around(std::int64_t player, std::size_t count) const {
  return range(around_start(player, count), count);
}

// Adds a key that must not be in the tree yet. The way down records the node and slot taken at
// each level, since nodes have no parent links; the way up uses them to correct counts and to
// place new siblings.
void RankIndex::insert_key(const Entry& key) {
  std::array<Step, kMaxHeight> path{};
  // Whether the leaf is the first of the board, where a new leader is inserted.
  bool leftmost = true;
  std::uint32_t node = root_;
  for (std::uint32_t level = 0; level < height_; ++level) {
    const Inner& inner = inners_[node];
    const std::uint32_t slot = child_for(inner, key);
    path[level] = {node, slot};
    leftmost = leftmost && slot == 0;
    node = inner.child[slot];
    prefetch_child(level, node);
  }

  // A split hands its parent a new right sibling, the sizes of both halves and the separator.
  std::uint32_t split = kNone;
  std::uint32_t left_size = 0;
  std::uint32_t right_size = 0;
  Entry low{};
  Leaf& leaf = leaves_[node];
  const std::uint32_t at = lower_bound(leaf, key);
  // Every write carries the newest sequence number, so it lands at the end of its value's
  // run of ties: an append at the end of a full node starts a new node and leaves the full
  // one whole, or the runs would leave half-empty nodes behind them.
  const bool to_right = at == leaf.count;
  // The slot alone is not enough here: only in the first leaf of the board does slot 0 mean a new
  // leader.
  const bool to_left = leftmost && at == 0;
  if (leaf.count < leaf_cap_) {
    std::copy_backward(leaf.entries.begin() + at, leaf.entries.begin() + leaf.count,
                       leaf.entries.begin() + leaf.count + 1);
    leaf.entries[at] = key;
    ++leaf.count;
  } else {
    // After this call leaf is the left half, and it is still read through the reference taken
    // before the split made a new node, so the pool must not move its nodes.
    split = split_leaf(node, at, key, keep_on_split(leaf_cap_ + 1, to_right, to_left, 1));
    left_size = leaf.count;
    right_size = leaves_[split].count;
    low = leaves_[split].entries[0];
  }

  for (std::uint32_t level = height_; level-- > 0;) {
    const auto [inner_index, slot] = path[level];
    Inner& inner = inners_[inner_index];
    if (split == kNone) {
      // The level below took the entry without a new sibling, so from here up only the counts
      // change, by one each.
      ++inner.size[slot];
      continue;
    }
    // Must come before any split of this node, which copies the sizes: the child's old count still
    // includes the entries moved to its new sibling.
    inner.size[slot] = left_size;
    const std::uint32_t at_child = slot + 1;
    if (inner.count < inner_cap_) {
      const auto shift = [&](auto& array, auto item) {
        std::copy_backward(array.begin() + at_child, array.begin() + inner.count,
                           array.begin() + inner.count + 1);
        array[at_child] = item;
      };
      shift(inner.child, split);
      shift(inner.size, right_size);
      shift(inner.low, low);
      ++inner.count;
      split = kNone;
    } else {
      // An append continues at this level only if the new child also goes last in this node. A new
      // leader needs no such test, because every slot on its path is 0. Either way both halves get
      // at least 2 children, so each child has a sibling to rebalance with.
      split = split_inner(inner_index, at_child, low, split, right_size,
                          keep_on_split(inner_cap_ + 1, to_right && at_child == inner.count, to_left, 2));
      const Inner& right = inners_[split];
      left_size = sum(inner.size, 0, inner.count);
      right_size = sum(right.size, 0, right.count);
      low = right.low[0];
    }
  }

  // The old root itself was split. Growing a level at the top keeps all leaves at the same depth.
  // low[0] stays unset, since child_for() starts at low[1].
  if (split != kNone) {
    const std::uint32_t root = inners_.make();
    Inner& top = inners_[root];
    top.count = 2;
    top.child[0] = root_;
    top.child[1] = split;
    top.size[0] = left_size;
    top.size[1] = right_size;
    top.low[1] = low;
    root_ = root;
    ++height_;
  }
}

// With leaves of 31, total is 32: an append keeps 31 and moves 1, a new leader keeps 1 and moves
// 31, and anything else splits 16 and 16. The nearly empty node is thus the one where the next
// append or leader lands.
std::uint32_t RankIndex::keep_on_split(std::uint32_t total, bool to_right, bool to_left,
                                       std::uint32_t least) {
  if (to_right) return total - least;
  if (to_left) return least;
  return total / 2;
}

// Lays out the old entries and the new one in a spare array, so the deal is the same whichever
// half the key falls in. With a capacity of 4, entries a b d e, key c at slot 2 and keep 2, the
// left leaf ends with a b and the right with c d e. Entries past count are left in place and
// ignored.
std::uint32_t RankIndex::split_leaf(std::uint32_t leaf_index, std::uint32_t at, const Entry& key,
                                    std::uint32_t keep) {
  Leaf& leaf = leaves_[leaf_index];
  std::array<Entry, kMaxLeafEntries + 1> all{};
  std::copy(leaf.entries.begin(), leaf.entries.begin() + at, all.begin());
  all[at] = key;
  std::copy(leaf.entries.begin() + at, leaf.entries.begin() + leaf.count, all.begin() + at + 1);
  const std::uint32_t total = leaf.count + 1;

  const std::uint32_t right_index = leaves_.make();
  Leaf& right = leaves_[right_index];
  std::copy(all.begin(), all.begin() + keep, leaf.entries.begin());
  std::copy(all.begin() + keep, all.begin() + total, right.entries.begin());
  leaf.count = keep;
  right.count = total - keep;
  right.prev = leaf_index;
  right.next = leaf.next;
  // The old right neighbour must point back to the new leaf, and leaf.next is read here before it
  // is overwritten below.
  if (leaf.next != kNone) leaves_[leaf.next].prev = right_index;
  leaf.next = right_index;
  return right_index;
}

// Does for children, sizes and separators what split_leaf() does for entries; the three arrays
// must be dealt at the same point to stay parallel. The first separator of the right half lands in
// its low[0], which searches ignore but insert_key() reads as the separator to hand to the parent.
std::uint32_t RankIndex::split_inner(std::uint32_t inner_index, std::uint32_t at, const Entry& low,
                                     std::uint32_t child, std::uint32_t size, std::uint32_t keep) {
  Inner& inner = inners_[inner_index];
  std::array<std::uint32_t, kMaxInnerChildren + 1> children{};
  std::array<std::uint32_t, kMaxInnerChildren + 1> sizes{};
  std::array<Entry, kMaxInnerChildren + 1> lows{};
  const auto spread = [&](auto& to, const auto& from, auto item) {
    std::copy(from.begin(), from.begin() + at, to.begin());
    to[at] = item;
    std::copy(from.begin() + at, from.begin() + inner.count, to.begin() + at + 1);
  };
  spread(children, inner.child, child);
  spread(sizes, inner.size, size);
  spread(lows, inner.low, low);
  const std::uint32_t total = inner.count + 1;

  const std::uint32_t right_index = inners_.make();
  Inner& right = inners_[right_index];
  const auto deal = [&](auto& left_array, auto& right_array, const auto& from) {
    std::copy(from.begin(), from.begin() + keep, left_array.begin());
    std::copy(from.begin() + keep, from.begin() + total, right_array.begin());
  };
  deal(inner.child, right.child, children);
  deal(inner.size, right.size, sizes);
  deal(inner.low, right.low, lows);
  inner.count = keep;
  right.count = total - keep;
  return right_index;
}

// Removes a key that must be present: the slot found is dropped without comparing it. Separators
// equal to the key may stay, as they still divide the children correctly.
void RankIndex::erase_key(const Entry& key) {
  std::array<Step, kMaxHeight> path{};
  std::uint32_t node = root_;
  for (std::uint32_t level = 0; level < height_; ++level) {
    const Inner& inner = inners_[node];
    const std::uint32_t slot = child_for(inner, key);
    path[level] = {node, slot};
    node = inner.child[slot];
    prefetch_child(level, node);
  }
  Leaf& leaf = leaves_[node];
  const std::uint32_t at = lower_bound(leaf, key);
  std::copy(leaf.entries.begin() + at + 1, leaf.entries.begin() + leaf.count, leaf.entries.begin() + at);
  --leaf.count;

  // Bottom-up: a node below half full borrows from or merges with a sibling, which may in turn
  // leave its parent below half full.
  for (std::uint32_t level = height_; level-- > 0;) {
    const auto [inner_index, slot] = path[level];
    Inner& inner = inners_[inner_index];
    // Counted down before rebalancing, which adds and shifts these sizes and needs them to match
    // what the children hold.
    --inner.size[slot];
    const std::uint32_t child = inner.child[slot];
    if (level + 1 == height_) {
      // With a capacity of 31 this starts at 14 entries. Leaves left short by an append split are
      // not touched until an erase passes through them. A leaf that becomes empty always fits into
      // its sibling, so below the root none stays empty.
      if (leaves_[child].count < leaf_cap_ / 2) rebalance_leaves(inner, slot);
    } else if (inners_[child].count < inner_cap_ / 2) {
      rebalance_inners(inner, slot);
    }
  }
  // A merge of the root's last two children leaves it with one, which then becomes the root. The
  // child's index must be read before the old root is released.
  while (height_ > 0 && inners_[root_].count == 1) {
    const std::uint32_t old = root_;
    root_ = inners_[old].child[0];
    inners_.release(old);
    --height_;
  }
}

// Closes the gap in all three arrays. The callers pass the right node of a merged pair, so the
// separator that falls away is the one between the two; they release the node and add its size to
// the left one themselves.
void RankIndex::remove_child(Inner& parent, std::uint32_t slot) {
  const auto close = [&](auto& array) {
    std::copy(array.begin() + slot + 1, array.begin() + parent.count, array.begin() + slot);
  };
  close(parent.child);
  close(parent.size);
  close(parent.low);
  --parent.count;
}

void RankIndex::rebalance_leaves(Inner& parent, std::uint32_t slot) {
  // Pairs the child with its right sibling, or with its left one if it is the last. The parent
  // therefore needs at least two children, or slot - 1 would wrap around at slot 0.
  const std::uint32_t l = slot + 1 < parent.count ? slot : slot - 1;
  const std::uint32_t r = l + 1;
  Leaf& left = leaves_[parent.child[l]];
  Leaf& right = leaves_[parent.child[r]];
  // Merging always goes from right to left, so the separator in front of the left leaf stays
  // valid. Counts of 14 and 17 merge into one full leaf; 14 and 18 are evened out instead.
  if (left.count + right.count <= leaf_cap_) {
    std::copy(right.entries.begin(), right.entries.begin() + right.count, left.entries.begin() + left.count);
    left.count += right.count;
    left.next = right.next;
    if (right.next != kNone) leaves_[right.next].prev = parent.child[l];
    // The index must be read before remove_child() shifts another child into slot r.
    leaves_.release(parent.child[r]);
    parent.size[l] += parent.size[r];
    remove_child(parent, r);
    return;
  }
  // Even halves, so the next erase on either side does not come straight back here.
  const std::uint32_t total = left.count + right.count;
  // For 14 and 31 entries the total is 45: the left leaf gets 22 and the right 23, so 8 entries
  // move left.
  const std::uint32_t want_left = total / 2;
  if (left.count > want_left) {
    const std::uint32_t move = left.count - want_left;
    // Opens a gap at the front of the right leaf before the tail of the left one is copied in.
    // Copying backward is needed because the old and new places overlap.
    std::copy_backward(right.entries.begin(), right.entries.begin() + right.count,
                       right.entries.begin() + right.count + move);
    std::copy(left.entries.begin() + want_left, left.entries.begin() + left.count, right.entries.begin());
  } else {
    const std::uint32_t move = want_left - left.count;
    // The entries that move are copied out first, as closing the gap overwrites them.
    std::copy(right.entries.begin(), right.entries.begin() + move, left.entries.begin() + left.count);
    std::copy(right.entries.begin() + move, right.entries.begin() + right.count, right.entries.begin());
  }
  left.count = want_left;
  right.count = total - want_left;
  parent.size[l] = left.count;
  parent.size[r] = right.count;
  // The border between the two leaves has moved, so the old separator would send searches for the
  // moved entries to the wrong leaf.
  parent.low[r] = right.entries[0];
}

// Works like rebalance_leaves(), but moves children along with their sizes and separators. The
// right node's low[0], unused by searches until now, becomes an ordinary separator once its child
// sits in the left node, so it has to be filled in first.
void RankIndex::rebalance_inners(Inner& parent, std::uint32_t slot) {
  const std::uint32_t l = slot + 1 < parent.count ? slot : slot - 1;
  const std::uint32_t r = l + 1;
  Inner& left = inners_[parent.child[l]];
  Inner& right = inners_[parent.child[r]];
  // The parent holds the separator of the right node's first child.
  right.low[0] = parent.low[r];
  if (left.count + right.count <= inner_cap_) {
    const auto append = [&](auto& to, const auto& from) {
      std::copy(from.begin(), from.begin() + right.count, to.begin() + left.count);
    };
    append(left.child, right.child);
    append(left.size, right.size);
    append(left.low, right.low);
    left.count += right.count;
    inners_.release(parent.child[r]);
    parent.size[l] += parent.size[r];
    remove_child(parent, r);
    return;
  }
  const std::uint32_t total = left.count + right.count;
  const std::uint32_t want_left = total / 2;
  if (left.count > want_left) {
    const std::uint32_t move = left.count - want_left;
    // Parent sizes count entries, not children, so the entries under the moving children are added
    // up before the arrays change.
    const std::uint32_t moved = sum(left.size, want_left, left.count);
    const auto push_right = [&](auto& from, auto& to) {
      std::copy_backward(to.begin(), to.begin() + right.count, to.begin() + right.count + move);
      std::copy(from.begin() + want_left, from.begin() + left.count, to.begin());
    };
    push_right(left.child, right.child);
    push_right(left.size, right.size);
    push_right(left.low, right.low);
    parent.size[l] -= moved;
    parent.size[r] += moved;
  } else {
    const std::uint32_t move = want_left - left.count;
    const std::uint32_t moved = sum(right.size, 0, move);
    const auto pull_left = [&](auto& to, auto& from) {
      std::copy(from.begin(), from.begin() + move, to.begin() + left.count);
      std::copy(from.begin() + move, from.begin() + right.count, from.begin());
    };
    pull_left(left.child, right.child);
    pull_left(left.size, right.size);
    pull_left(left.low, right.low);
    parent.size[l] += moved;
    parent.size[r] -= moved;
  }
  left.count = want_left;
  right.count = total - want_left;
  // The separator of the right node's new first child came along in low[0], and it is also the
  // border between the two nodes.
  parent.low[r] = right.low[0];
}

std::size_t RankIndex::memory_bytes() const {
  return sizeof(*this) + players_.memory_bytes() + leaves_.memory_bytes() + inners_.memory_bytes();
}

// Walks the subtree in board order, appending to levels and leaf_order. Every key must be at or
// below `low` in the board order and strictly above `high`, that is, not before low and before
// high; a null bound means no limit on that side. An empty string means no fault, and the first
// fault ends the walk.
std::string RankIndex::check_node(std::uint32_t node, std::size_t depth, const Entry* low, const Entry* high,
                                  std::size_t& entries, std::vector<std::vector<std::uint32_t>>& levels,
                                  std::vector<std::uint32_t>& leaf_order) const {
  levels[depth].push_back(node);
  const std::string where = "node " + std::to_string(node) + " at depth " + std::to_string(depth) + ": ";
  if (depth == height_) {
    const Leaf& leaf = leaves_[node];
    leaf_order.push_back(node);
    if (leaf.count > leaf_cap_) return where + "leaf over capacity";
    for (std::uint32_t i = 0; i < leaf.count; ++i) {
      const Entry& e = leaf.entries[i];
      if (i > 0 && !ranks_before(leaf.entries[i - 1], e))
        return where + "entries out of order at " + describe(e);
      if (low != nullptr && ranks_before(e, *low)) return where + describe(e) + " below its separator";
      if (high != nullptr && !ranks_before(e, *high))
        return where + describe(e) + " not below the next separator";
      const auto record = players_.find(e.player);
      if (!record || record->value != e.value || record->reached != e.reached) {
        return where + describe(e) + " disagrees with the player table";
      }
    }
    entries += leaf.count;
    return {};
  }
  const Inner& inner = inners_[node];
  if (inner.count == 0 || inner.count > inner_cap_) return where + "child count out of range";
  for (std::uint32_t i = 0; i < inner.count; ++i) {
    // The first child inherits the node's lower bound and the last its upper one; between them the
    // separators are the bounds.
    const Entry* child_low = i == 0 ? low : &inner.low[i];
    const Entry* child_high = i + 1 < inner.count ? &inner.low[i + 1] : high;
    if (i > 0 && low != nullptr && ranks_before(inner.low[i], *low))
      return where + "separator below its bound";
    if (i > 0 && high != nullptr && !ranks_before(inner.low[i], *high))
      return where + "separator above its bound";
    // Starts at 0 for each child, so the true number of entries below can be compared with the
    // stored size before it is added to the total.
    std::size_t under = 0;
    if (auto fault = check_node(inner.child[i], depth + 1, child_low, child_high, under, levels, leaf_order);
        !fault.empty()) {
      return fault;
    }
    if (under != inner.size[i]) {
      return where + "child " + std::to_string(i) + " counted " + std::to_string(inner.size[i]) + ", holds " +
             std::to_string(under);
    }
    entries += under;
  }
  return {};
}

// Checks first the tree itself, then its agreement with the player table, the leaf links, the fill
// of the nodes and the pools. The later steps rely on the levels and leaf order gathered by
// check_node().
std::string RankIndex::check_structure() const {
  if (height_ > 0 && inners_[root_].count < 2) return "inner root with one child";
  std::vector<std::vector<std::uint32_t>> levels(height_ + 1);
  std::vector<std::uint32_t> leaf_order;
  std::size_t entries = 0;
  if (auto fault = check_node(root_, 0, nullptr, nullptr, entries, levels, leaf_order); !fault.empty()) {
    return fault;
  }
  // The walk has shown that entries are strictly ordered and match their players' records, so no
  // player occurs twice; equal totals then mean that no player is missing from the tree.
  if (entries != players_.size()) {
    return "tree holds " + std::to_string(entries) + " entries, player table " +
           std::to_string(players_.size());
  }
  for (std::size_t i = 0; i < leaf_order.size(); ++i) {
    const Leaf& leaf = leaves_[leaf_order[i]];
    const std::uint32_t prev = i == 0 ? kNone : leaf_order[i - 1];
    const std::uint32_t next = i + 1 == leaf_order.size() ? kNone : leaf_order[i + 1];
    if (leaf.prev != prev || leaf.next != next)
      return "leaf links broken at leaf " + std::to_string(leaf_order[i]);
  }
  // Appends leave nodes of any fill behind; below the root only an empty leaf or an inner
  // node with a single child is wrong.
  std::size_t inner_nodes = 0;
  // Starts below the root, because the root leaf of an empty board may have no entries.
  for (std::size_t depth = 1; depth < levels.size(); ++depth) {
    for (const std::uint32_t node : levels[depth]) {
      const std::uint32_t count = depth == height_ ? leaves_[node].count : inners_[node].count;
      if (count == 0) return "empty node " + std::to_string(node) + " at depth " + std::to_string(depth);
      // (Every child needs a sibling to balance with when it runs low.)
      if (depth < height_ && count < 2) return "inner node " + std::to_string(node) + " with one child";
    }
    if (depth < height_) inner_nodes += levels[depth].size();
  }
  if (height_ > 0) ++inner_nodes;
  // The root was left out of the loop, so it is added above. A pool with more live nodes than the
  // walk reached has one that was unlinked but not released.
  if (leaves_.live() != leaf_order.size() || inners_.live() != inner_nodes)
    return "pool holds unreachable nodes";
  return {};
}

}  // namespace backend::ranks
