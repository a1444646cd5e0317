/*
 * Owns the nodes of the scene and drives each component through its hooks. New trees are built
 * detached, then go_live marks them live, records their slots in registry_ and lets wake run the
 * first hooks; start_pending and update_all then walk that registry each frame. The created,
 * started, enabled_live and destroyed flags on a slot record how far it has come, and they decide
 * which hook may still run. Destruction goes in stages: destroy queues a node, tear_down runs the
 * last hooks and moves it to graveyard_, and sweep frees it once no list refers to it.
 */
#include "engine/scene_tree.hpp"

#include <algorithm>

#include "engine/clock.hpp"
#include "engine/hook_guard.hpp"
#include "engine/model_ticker.hpp"
#include "engine/node.hpp"
#include "platform/component.hpp"
#include "platform/log.hpp"

namespace engine {
namespace {

// Pre-order walk; `descend` decides whether a node's subtree is entered.
template <class Visit, class Descend>
void walk(Node& node, Visit&& visit, Descend&& descend) {
  // Runs before `descend` is asked, so a visitor can change the answer for its own node, as find
  // does. It must not add or remove children, since the loop below iterates them directly.
  visit(node);
  if (!descend(node)) return;
  for (platform::Object* kid : node.children()) walk(static_cast<Node&>(*kid), visit, descend);
}

// The components of `top` and its descendants that are active relative to it: branches
// switched off themselves are left out. These are the ones an activation change of `top`
// (or of its parent) wakes or puts to sleep.
std::vector<ComponentSlot*> slots_of_active_subtree(Node& top) {
  std::vector<ComponentSlot*> slots;
  walk(
      top,
      [&](Node& node) {
        if (!node.active_self()) return;
        for (const auto& slot : node.slots()) slots.push_back(slot.get());
      },
      [](Node& node) { return node.active_self(); });
  return slots;
}

}  // namespace

SceneTree::SceneTree(platform::Log& log, Clock& clock) : log_(log), clock_(clock) {}

SceneTree::~SceneTree() { shutdown(); }

void SceneTree::run_hook(ComponentSlot& slot, Hook hook) {
  platform::Component& component = *slot.component;
  // A counter and not a flag, because hooks nest: on_created may add a component, whose own hooks
  // finish while the outer one is still running.
  ++hook_depth_;
  switch (hook) {
    case Hook::Created:
      guarded(log_, component, "on_created", [&] { component.on_created(); });
      break;
    case Hook::Enabled:
      guarded(log_, component, "on_enabled", [&] { component.on_enabled(); });
      break;
    case Hook::Started:
      guarded(log_, component, "on_started", [&] { component.on_started(); });
      break;
    case Hook::Update:
      guarded(log_, component, "on_update", [&] { component.on_update(); });
      break;
    case Hook::Disabled:
      guarded(log_, component, "on_disabled", [&] { component.on_disabled(); });
      break;
    case Hook::Destroyed:
      guarded(log_, component, "on_destroyed", [&] { component.on_destroyed(); });
      break;
  }
  --hook_depth_;
}

void SceneTree::wake(std::vector<ComponentSlot*> slots) {
  std::sort(slots.begin(), slots.end(),
            [](const ComponentSlot* a, const ComponentSlot* b) { return a->order < b->order; });
  // Each hook may switch things off or destroy them, so every step checks again.
  const auto awake = [](const ComponentSlot& slot) {
    return !slot.destroyed && slot.node->live() && slot.node->active_in_hierarchy();
  };
  for (ComponentSlot* slot : slots) {
    if (!awake(*slot)) continue;
    if (!slot->created) {
      // Both flags are set before their hook runs, so a nested call cannot repeat it. If
      // on_created switches its component off and on again, enabled_changed already runs
      // on_enabled and sets enabled_live, and the check below then skips the second call.
      slot->created = true;
      run_hook(*slot, Hook::Created);
    }
    if (awake(*slot) && slot->component->enabled() && !slot->enabled_live) {
      slot->enabled_live = true;
      run_hook(*slot, Hook::Enabled);
    }
  }
}

void SceneTree::component_added(ComponentSlot& slot) {
  registry_.push_back(&slot);
  wake({&slot});
}

// A node switched on under an inactive parent gets nothing here: wake tests active_in_hierarchy,
// and the slots are collected again when the parent is activated. Slots created earlier get only
// on_enabled.
void SceneTree::activated(Node& node) { wake(slots_of_active_subtree(node)); }

void SceneTree::deactivated(Node& node) {
  // The node itself is already switched off, so its own flag cannot guide the walk.
  std::vector<ComponentSlot*> slots;
  for (const auto& slot : node.slots()) slots.push_back(slot.get());
  for (platform::Object* kid : node.children()) {
    auto more = slots_of_active_subtree(static_cast<Node&>(*kid));
    slots.insert(slots.end(), more.begin(), more.end());
  }
  for (ComponentSlot* slot : slots) {
    if (slot->destroyed) continue;
    // Routines belong to an active object; enabled-ness of the component does not matter.
    clock_.stop_routines(*slot->component);
    // Pairs each on_disabled with an on_enabled that ran. A component that was switched off, or
    // already put to sleep with an ancestor, has the flag down and is passed over.
    if (slot->enabled_live) {
      slot->enabled_live = false;
      run_hook(*slot, Hook::Disabled);
    }
  }
}

void SceneTree::enabled_changed(ComponentSlot& slot) {
  // A slot not yet created or not active needs no hook now, since wake reads the component's
  // enabled state when its object becomes active.
  if (slot.destroyed || !slot.created || !slot.node->active_in_hierarchy()) return;
  const bool enabled = slot.component->enabled();
  if (enabled && !slot.enabled_live) {
    slot.enabled_live = true;
    run_hook(slot, Hook::Enabled);
  } else if (!enabled && slot.enabled_live) {
    slot.enabled_live = false;
    run_hook(slot, Hook::Disabled);
  }
}

Node& SceneTree::create_root(std::string name) {
  roots_.push_back(std::make_unique<Node>(*this, nullptr, std::move(name)));
  return *roots_.back();
}

void SceneTree::go_live(const std::vector<Node*>& roots) {
  std::vector<ComponentSlot*> slots;
  for (Node* root : roots) {
    if (root->dying()) continue;
    walk(
        *root,
        [&](Node& node) {
          // The whole tree is marked before the first hook runs, so a hook that looks up a sibling
          // with find gets it. Inactive branches are entered and registered too; wake passes over
          // them until they are activated.
          node.live_ = true;
          for (const auto& slot : node.slots_) slots.push_back(slot.get());
        },
        [](Node&) { return true; });
  }
  // Scene data that names an operation nobody publishes is a build error, not a silent no-op.
  for (Node* root : roots) {
    for (const std::string& call : unresolved_animation_calls(*root)) {
      log_.error("animation event calls an unknown operation: " + call);
    }
  }
  // The walk yields tree order, but registry_ must hold creation order, as start_pending and
  // update_all follow it. If a child's component has order 4 and its parent's has 5, the walk
  // gives 5, 4 and the sort 4, 5.
  std::sort(slots.begin(), slots.end(),
            [](const ComponentSlot* a, const ComponentSlot* b) { return a->order < b->order; });
  registry_.insert(registry_.end(), slots.begin(), slots.end());
  wake(std::move(slots));
}

Node* SceneTree::as_node(platform::Object& object, std::string_view operation) const {
  auto* node = dynamic_cast<Node*>(&object);
  // A node of another SceneTree is refused as well, because queuing it here would mix the
  // ownership of two trees.
  if (node == nullptr || &node->tree() != this) {
    log_.error(std::string(operation) + ": object '" + object.name() + "' is not in this scene");
    return nullptr;
  }
  return node;
}

platform::Object& SceneTree::adopt(std::unique_ptr<Node> root, Node* parent) {
  // Taken before the move, which leaves `root` empty.
  Node& ref = *root;
  bool live = true;
  if (parent != nullptr) {
    root->parent_ = parent;
    parent->children_.push_back(&ref);
    parent->owned_children_.push_back(std::move(root));
    // Under a tree still being built, the hooks run when that tree goes live.
    live = parent->live();
  } else {
    roots_.push_back(std::move(root));
  }
  if (live) go_live({&ref});
  return ref;
}

platform::Object& SceneTree::instantiate(const platform::Template& source, platform::Vec3 position,
                                         platform::Object* parent) {
  // A parent that as_node refuses is logged and becomes null, so the copy ends up at the top
  // level.
  Node* parent_node = parent != nullptr ? as_node(*parent, "instantiate") : nullptr;
  auto root = std::make_unique<Node>(*this, nullptr, std::string());
  if (source) guarded(log_, "template", [&] { source(*root); });
  // The parent is set only while the position is converted to local space. adopt does the real
  // linking, which also needs the entries in children_ and owned_children_.
  root->parent_ = parent_node;
  root->place_in_world(position);
  root->parent_ = nullptr;
  return adopt(std::move(root), parent_node);
}

platform::Object& SceneTree::instantiate_in_place(const platform::Template& source,
                                                  platform::Object* parent) {
  Node* parent_node = parent != nullptr ? as_node(*parent, "instantiate") : nullptr;
  auto root = std::make_unique<Node>(*this, nullptr, std::string());
  if (source) guarded(log_, "template", [&] { source(*root); });
  // No placement step: the transform the template set on the root is kept.
  return adopt(std::move(root), parent_node);
}

void SceneTree::destroy(platform::Object& object) {
  Node* node = as_node(object, "destroy");
  // The flag keeps a node from being queued twice, and a dying one has already been through
  // tear_down.
  if (node == nullptr || node->pending_destroy_ || node->dying_) return;
  node->pending_destroy_ = true;
  pending_destroys_.push_back(node);
}

void SceneTree::keep_across_loads(platform::Object& object) {
  Node* node = as_node(object, "keep_across_loads");
  if (node == nullptr) return;
  // unload_scene reads kept_ on top-level objects only, so the flag on a child would have no
  // effect.
  if (node->parent_ != nullptr) {
    log_.error("keep_across_loads: '" + node->name() + "' is not a top-level object");
    return;
  }
  node->kept_ = true;
}

platform::Object* SceneTree::find(std::string_view name) const {
  platform::Object* found = nullptr;
  for (const auto& root : roots_) {
    if (found != nullptr) break;
    // Skips trees still being built and trees being torn down, both of which have live_ false.
    if (!root->live()) continue;
    walk(
        *root,
        [&](Node& node) {
          // The null test is needed even though `descend` stops the descent: walk still visits the
          // remaining siblings after a match, and they must not replace it.
          if (found == nullptr && node.name() == name) found = &node;
        },
        [&](Node&) { return found == nullptr; });
  }
  return found;
}

void SceneTree::start_pending() {
  // Fixed before the loop, so additions wait a frame. With 5 entries, a component added by an
  // on_started hook lands at index 5, is not reached here, and update_all skips it as not started.
  const std::size_t count = registry_.size();
  for (std::size_t i = 0; i < count; ++i) {
    ComponentSlot& slot = *registry_[i];
    if (slot.started || slot.destroyed || !slot.created || slot.node->doomed()) continue;
    if (!slot.component->active_and_enabled()) continue;
    // Never reset, so switching a component off and on does not bring a second on_started.
    slot.started = true;
    run_hook(slot, Hook::Started);
  }
}

void SceneTree::update_all() {
  const std::size_t count = registry_.size();
  for (std::size_t i = 0; i < count; ++i) {
    ComponentSlot& slot = *registry_[i];
    if (!slot.started || slot.destroyed || slot.node->doomed()) continue;
    if (!slot.component->active_and_enabled()) continue;
    run_hook(slot, Hook::Update);
  }
}

void SceneTree::tear_down(Node& top) {
  std::vector<ComponentSlot*> slots;
  walk(
      top,
      [&](Node& node) {
        // Not live any more: hooks below change flags only, and nothing new goes live here.
        node.dying_ = true;
        node.live_ = false;
        for (const auto& slot : node.slots_) slots.push_back(slot.get());
      },
      [](Node&) { return true; });
  for (ComponentSlot* slot : slots) {
    if (slot->destroyed) continue;
    if (slot->enabled_live) {
      slot->enabled_live = false;
      run_hook(*slot, Hook::Disabled);
    }
    // A component whose object was never active was not created, so it leaves without any hook.
    if (slot->created) run_hook(*slot, Hook::Destroyed);
    slot->destroyed = true;
    platform::ComponentAccess::expire(*slot->component);
    clock_.forget(*slot->component);
  }
  // Unhook the subtree from its parent (or the top level) and keep it until the sweep.
  std::vector<std::unique_ptr<Node>>& owners = top.parent_ != nullptr ? top.parent_->owned_children_ : roots_;
  if (top.parent_ != nullptr) std::erase(top.parent_->children_, &top);
  // Searched only after the hooks, because one of them may instantiate a top-level object and so
  // grow roots_, which would invalidate an earlier iterator.
  const auto owned = std::find_if(owners.begin(), owners.end(),
                                  [&](const std::unique_ptr<Node>& node) { return node.get() == &top; });
  if (owned != owners.end()) {
    // One entry holds the whole subtree, as descendants stay owned through owned_children_.
    graveyard_.push_back(std::move(*owned));
    owners.erase(owned);
  }
}

void SceneTree::flush_destroys() {
  while (!pending_destroys_.empty()) {
    std::vector<Node*> batch;
    // Swapped out, so that a destroy() from a hook appends to the emptied list and not to the one
    // being iterated; the outer loop picks it up in the same call.
    batch.swap(pending_destroys_);
    for (Node* node : batch) {
      if (node->dying_) continue;
      // Children go with their parent; a child whose ancestor is also pending waits for it.
      if (node->parent_ == nullptr || !node->parent_->doomed()) tear_down(*node);
    }
  }
  // Only after the queue is empty, since queued pointers may refer to nodes in graveyard_.
  sweep();
}

void SceneTree::sweep() {
  // Must come before the graveyard is cleared: the test reads slots that those nodes own.
  std::erase_if(registry_, [](const ComponentSlot* slot) { return slot->destroyed; });
  // A destroy hook may have scheduled something on a component that died before it.
  for (const auto& node : graveyard_) {
    walk(
        *node,
        [&](Node& dead) {
          for (const auto& slot : dead.slots_) clock_.forget(*slot->component);
        },
        [](Node&) { return true; });
  }
  graveyard_.clear();
}

void SceneTree::unload_scene() {
  // roots() returns a copy, which tear_down needs here because it erases from roots_.
  for (Node* root : roots()) {
    if (!root->kept_ && !root->dying_) tear_down(*root);
  }
  flush_destroys();
}

void SceneTree::shutdown() {
  // Destroy hooks may make new objects; keep going until none are left (bounded, in case a
  // hook makes one every time).
  for (int round = 0; round < 16 && (!roots_.empty() || !pending_destroys_.empty()); ++round) {
    // If the destroy hook of A makes B, this round's copy lacks B and the next round tears it
    // down.
    for (Node* root : roots()) {
      if (!root->dying_) tear_down(*root);
    }
    flush_destroys();
  }
  pending_destroys_.clear();
  sweep();
  roots_.clear();
}

std::vector<Node*> SceneTree::roots() const {
  std::vector<Node*> nodes;
  nodes.reserve(roots_.size());
  for (const auto& root : roots_) nodes.push_back(root.get());
  return nodes;
}

std::size_t SceneTree::live_component_count() const {
  // Destroyed slots stay in registry_ until the sweep, hence the filter. Components on inactive
  // objects are counted.
  return static_cast<std::size_t>(std::count_if(registry_.begin(), registry_.end(),
                                                [](const ComponentSlot* slot) { return !slot->destroyed; }));
}

}  // namespace engine
